// The step log: with --log FILE, each step of a course appends one line to FILE (base/log_line.h);
// without it nothing is written anywhere. main names the file once, before the course starts; every
// other place only reports its steps. Each line is appended with its own open, write and close, so
// a run that is killed leaves every step it finished. The file's folder is never created, and a
// line that cannot be written is lost without a trace: the log never changes a course's outcome.
#pragma once

#include <string_view>

#include "base/path.h"
#include "host/error.h"
#include "host/process.h"

namespace tessarine::host {

// Makes `file` the log for the rest of the process. Called once, by main.
void start_log(const Path& file);

// Whether this run writes a log: for a step whose line takes work of its own to make.
[[nodiscard]] bool logging();

// Appends one line: the step, its outcome and an optional detail.
void log_step(std::string_view step, std::string_view outcome, std::string_view detail = {});

// The step and its outcome, with the failure's words for the detail.
void log_step(std::string_view step, std::string_view outcome, const Error& why);

// "failed", then the failing call, a colon and the system's words (a reason's own words alone).
void log_step(std::string_view step, const Error& error);

// "ok" (or `done`) for a success, the failure otherwise.
template <typename T>
void log_step(std::string_view step, const Result<T>& result, std::string_view done = "ok") {
    if (result) {
        log_step(step, done);
    } else {
        log_step(step, result.error());
    }
}

// "exit status N" for a tool that ran, the failure to start it otherwise.
void log_tool_run(std::string_view step, const Result<ToolRun>& run);

}  // namespace tessarine::host

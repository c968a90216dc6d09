#include "host/log.h"

#include <optional>
#include <string>

#include "base/log_line.h"
#include "host/log_sink.h"

namespace tessarine::host {
namespace {

// Set once by main on the main thread before anything logs; read-only afterwards.
std::optional<Path>& log_file() {
    static std::optional<Path> file;
    return file;
}

}  // namespace

void start_log(const Path& file) { log_file() = file; }

bool logging() { return log_file().has_value(); }

void log_step(std::string_view step, std::string_view outcome, std::string_view detail) {
    if (!log_file()) return;
    append_to_log(*log_file(), log_line(local_now(), step, outcome, detail));
}

void log_step(std::string_view step, std::string_view outcome, const Error& why) {
    if (!log_file()) return;
    log_step(step, outcome, why.text());
}

void log_step(std::string_view step, const Error& error) {
    if (!log_file()) return;
    if (error.operation.empty()) return log_step(step, "failed", error.text());
    log_step(step, "failed", std::string(error.operation) + ": " + error.text());
}

void log_tool_run(std::string_view step, const Result<ToolRun>& run) {
    if (!run) return log_step(step, run.error());
    log_step(step, "exit status " + std::to_string(run->exit_code));
}

}  // namespace tessarine::host

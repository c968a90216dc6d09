// Which of the program's courses a command line asks for.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessarine {

enum class Course {
    setup_session,
    uninstall_session,  // the page that asks whether to keep the boards
    silent_keep,        // --uninstall --keep-boards
    silent_wipe,        // --uninstall --wipe-boards (wins over --keep-boards)
};

// Options are matched on whole arguments, byte for byte, anywhere in the list (the program's own
// path included); everything else is ignored.
Course choose_course(std::span<const std::string> arguments);

// The argument after the first "--setup-no-browser", if there is one.
std::optional<std::string> port_file_argument(std::span<const std::string> arguments);

// Everything the program takes from its command line, read once at start.
struct CommandLine {
    Course course = Course::setup_session;
    std::optional<std::string> port_file;  // the setup session's, from --setup-no-browser
};

CommandLine parse_command_line(std::span<const std::string> arguments);

}  // namespace tessarine

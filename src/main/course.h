// Which of the program's courses a command line asks for, and the options each course takes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/process.h"
#include "setup/silent_install.h"

namespace tessarine {

enum class Course {
    setup_session,
    silent_install,     // --silent, without --uninstall
    repair,             // --repair (with or without --silent), without --uninstall
    uninstall_session,  // the page that asks whether to keep the boards
    silent_keep,        // --uninstall --keep-boards, or --uninstall --silent
    silent_wipe,        // --uninstall --wipe-boards (wins over --keep-boards)
    // --remove-after-exit PROCESS FILE: the uninstall's copy of the program in the temporary
    // folder, which deletes the set-aside files once the uninstalling process has ended. Only the
    // program starts it, so it wins over every other option.
    removal_copy,
};

// Options are matched on whole arguments, byte for byte, anywhere in the list (the program's own
// path included); everything else is ignored. --remove-after-exit wins over all; --uninstall wins
// over --repair, which wins over --silent; --uninstall with --silent asks for the uninstall without
// a page that keeps the boards.
Course choose_course(std::span<const std::string> arguments);

// The argument after the first "--setup-no-browser", if there is one.
std::optional<std::string> port_file_argument(std::span<const std::string> arguments);

// Everything the program takes from its command line, read once at start.
struct CommandLine {
    Course course = Course::setup_session;
    std::optional<std::string> port_file{};  // the setup session's, from --setup-no-browser
    std::optional<std::string> log_file{};   // --log FILE, any course
    std::optional<std::string> language{};   // --lang TAG, for the pages
    SilentInstallOptions silent{};           // the silent install's
    // The removal copy's inherited handles: the two decimal numbers after --remove-after-exit, each
    // 0 when it is missing or not a number.
    host::InheritedHandles removal_handles{};
    // Why the silent install's or the repair's options cannot be used; nothing for the other
    // courses, which have no command-line errors.
    std::optional<std::string> usage_error{};
};

// The options that take a value (--install-dir, --boards-dir, --log, --lang) take the argument after their
// first occurrence. The value is missing when the option is the last argument or is followed by
// one of the program's own options. The folders must be full paths. --no-desktop-shortcut and
// --no-start-menu win over --desktop-shortcut and --start-menu. The repair takes only --log: it
// mends the install that is recorded, as it was made.
CommandLine parse_command_line(std::span<const std::string> arguments);

// Why the unattended install must not run in this account, or nothing. Run as LocalSystem, or in
// session 0 where services run, a per-user install lands in a profile that no user logs on to, and
// the tool that ran it would report success for a user who gets nothing.
std::optional<std::string> system_account_problem(bool local_system, std::uint32_t session);

}  // namespace tessarine

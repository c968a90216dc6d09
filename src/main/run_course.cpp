#include "main/run_course.h"

#include <cstdio>
#include <string>

#include "base/product.h"
#include "host/log.h"
#include "host/system.h"
#include "host/system_machine.h"
#include "page/install_lock.h"
#include "page/page_text.h"
#include "setup/repair.h"
#include "setup/session.h"
#include "setup/silent_install.h"
#include "storage/recorded_install.h"
#include "uninstall/session.h"

namespace tessarine {
namespace {

std::string_view course_name(Course course) {
    using enum Course;
    switch (course) {
        case setup_session:
            return "setup page";
        case silent_install:
            return "silent install";
        case repair:
            return "repair";
        case uninstall_session:
            return "uninstall page";
        case silent_keep:
            return "silent uninstall, boards kept";
        case silent_wipe:
            return "silent uninstall, boards wiped";
        case removal_copy:
            return "removal after the uninstall";
    }
    return "";
}

// A session whose window watcher could not be started ends at once, as a program ends whose
// thread could not be spawned.
int watcher_failed() {
    std::fputs("failed to spawn thread\n", stderr);
    return 101;
}

// Why the unattended courses must not run in this account, or nothing. An account that cannot be
// told is taken for the user's own.
std::optional<std::string> refusing_account() {
    host::Result<host::RunningAccount> account = host::running_account();
    if (!account) {
        host::log_step("account", account.error());
        return std::nullopt;
    }
    return system_account_problem(account->local_system, account->session);
}

}  // namespace

int run_course(const CommandLine& command_line) {
    // The one machine of the run, which every course is given.
    host::SystemMachine system;
    host::Machine& machine = system.machine;
    if (command_line.log_file) host::start_log(Path::from_text(*command_line.log_file));
    host::log_step(
        "start", course_name(command_line.course),
        std::string(product::kName.text()) + " " + std::string(product::kVersion.text()));
    // The pages speak the display language, or the one that --lang names; English when the
    // program has neither.
    const assets::Language language = language_for_tag(
        command_line.language ? *command_line.language : host::user_interface_language());
    switch (command_line.course) {
        case Course::setup_session: {
            SetupOptions options{.port_file = std::nullopt, .language = language};
            if (command_line.port_file)
                options.port_file = Path::from_text(*command_line.port_file);
            return run_native_install_cli(machine, options) ? 0 : watcher_failed();
        }
        case Course::silent_install:
        case Course::repair: {
            product::SilentExit exit = product::SilentExit::usage_error;
            std::optional<std::string> wrong_account = refusing_account();
            if (command_line.usage_error) {
                host::log_step("command line", "refused", *command_line.usage_error);
            } else if (wrong_account) {
                host::log_step("account", "refused", *wrong_account);
                exit = product::SilentExit::system_account;
            } else if (std::optional<InstallLock> lock = take_install_lock(machine.environment);
                       !lock) {
                exit = product::SilentExit::install_running;
            } else if (command_line.course == Course::repair) {
                exit = run_repair(machine);
            } else {
                exit = run_silent_install(command_line.silent, machine);
            }
            host::log_step("exit", std::to_string(static_cast<int>(exit)));
            return static_cast<int>(exit);
        }
        case Course::uninstall_session:
            return run_native_uninstall_cli(machine, language) ? 0 : watcher_failed();
        case Course::silent_keep:
        case Course::silent_wipe:
            // The system's account has no user whose install this is: its profile's would be
            // removed, and the deployment tool would record success for the user who keeps it.
            if (std::optional<std::string> wrong_account = refusing_account()) {
                host::log_step("account", "refused", *wrong_account);
                const auto exit = static_cast<int>(product::SilentExit::system_account);
                host::log_step("exit", std::to_string(exit));
                return exit;
            }
            {
                // The install to remove, read before the cleanup takes the entry away.
                const RecordedInstall recorded =
                    read_recorded_install(machine.registry, machine.files, machine.environment);
                perform_clean_uninstall_cleanup(machine,
                                                command_line.course == Course::silent_wipe);
                schedule_binary_self_removal_and_exit(machine,
                                                      set_aside_own_files(machine, recorded));
            }
        case Course::removal_copy:
            run_removal_copy(machine, command_line.removal_handles);
            return 0;
    }
    return 0;
}

}  // namespace tessarine

// The program's entry point: reads the command line once and runs exactly one course.

#include <cstdlib>

#include "base/windows_path.h"
#include "host/system.h"
#include "host/windows.h"
#include "main/course.h"
#include "setup/session.h"
#include "uninstall/session.h"

// Nothing that the program writes is seen by anybody, so std::terminate ends the process at once.
// The standard library's own handler would first print the exception's type to standard error,
// and it brings a name demangler of about 45 KB into the executable to do so.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace tessarine;
    host::restrict_dll_search();
    const CommandLine command_line = parse_command_line(host::argument_list());
    switch (command_line.course) {
        case Course::setup_session: {
            SetupOptions options;
            if (command_line.port_file) options.port_file = path_from_text(*command_line.port_file);
            run_native_install_cli(options);
            return 0;
        }
        case Course::uninstall_session:
            run_native_uninstall_cli();
            return 0;
        case Course::silent_keep:
        case Course::silent_wipe:
            perform_clean_uninstall_cleanup(command_line.course == Course::silent_wipe);
            schedule_binary_self_removal_and_exit();
    }
    return 0;
}

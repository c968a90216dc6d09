#include <cstdlib>

#include "base/text.h"
#include "base/windows_path.h"
#include "host/process.h"
#include "host/system.h"
#include "uninstall/self_removal_command.h"
#include "uninstall/session.h"

namespace tessarine {

void schedule_binary_self_removal_and_exit() {
    if (host::Result<std::filesystem::path> program = host::running_program_path()) {
        std::string command =
            build_self_removal_command(path_text(*program), path_text(program->parent_path()));
        // Without a command processor the files stay; the uninstall itself is done.
        (void)host::start_cmd_detached(wide_from_utf8(command));
    }
    std::exit(0);
}

}  // namespace tessarine

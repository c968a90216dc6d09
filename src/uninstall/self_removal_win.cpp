#include <cstdlib>

#include "host/process.h"
#include "host/system.h"
#include "storage/path_text.h"
#include "storage/text.h"
#include "uninstall/self_removal_command.h"
#include "uninstall/session.h"

namespace tessarine {

void schedule_binary_self_removal_and_exit() {
    if (std::optional<std::filesystem::path> program = host::running_program_path()) {
        std::string command =
            build_self_removal_command(path_text(*program), path_text(program->parent_path()));
        host::start_cmd_detached(wide_from_utf8(command));
    }
    std::exit(0);
}

}  // namespace tessarine

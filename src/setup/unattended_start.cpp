#include "setup/unattended_start.h"

#include "host/log.h"
#include "storage/locations.h"

namespace tessarine {

std::optional<UnattendedStart> unattended_start(host::Machine& machine) {
    host::Result<Path> program = machine.program.path();
    if (!program) {
        host::log_step("running program", program.error());
        return std::nullopt;
    }
    // The Start menu's folder and the settings file lie under APPDATA.
    const Place appdata = appdata_folder(machine.environment);
    if (!appdata) {
        host::log_step("environment", "failed", appdata.error());
        return std::nullopt;
    }
    return UnattendedStart{.program = *program, .appdata = *appdata};
}

}  // namespace tessarine

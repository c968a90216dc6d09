// What the unattended courses (the silent install, the repair) start from.
#pragma once

#include <optional>
#include <string>

#include "base/path.h"
#include "host/machine.h"

namespace tessarine {

// The running program and the APPDATA value. Nothing, with the reason logged, when either
// cannot be had.
struct UnattendedStart {
    Path program;
    Path appdata;
};
[[nodiscard]] std::optional<UnattendedStart> unattended_start(host::Machine& machine);

}  // namespace tessarine

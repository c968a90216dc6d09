// The install recorded for this user: the uninstall entry's InstallLocation. Every course that
// looks for an earlier install (the install, the silent install, the repair) reads it here.
#pragma once

#include <optional>
#include <string>

#include "base/path.h"
#include "host/files.h"
#include "host/machine.h"

namespace tessarine {

struct RecordedInstall {
    // The entry's InstallLocation, when the entry has one as a text value.
    std::optional<std::wstring> location{};
    // That location, when it is a full path: the folder of the earlier install.
    std::optional<Path> folder{};

    // Whether an install is recorded at all, whether or not its folder can be used.
    [[nodiscard]] bool found() const { return location.has_value(); }
};

// Reads the record. A missing entry or value, or one of another type, records nothing.
[[nodiscard]] RecordedInstall read_recorded_install(host::Registry& registry, host::Files& files);

}  // namespace tessarine

// The install recorded for this user: the uninstall entry's InstallLocation, and what the folder it
// names holds. Every course that looks for the install (the install, the silent install, the
// repair, both uninstalls) reads it here, by the rule of storage/recorded_install_rule.h: only a
// folder that holds a build of this product is an install.
#pragma once

#include <optional>
#include <string>

#include "base/path.h"
#include "host/files.h"
#include "host/machine.h"
#include "storage/recorded_install_rule.h"

namespace tessarine {

struct RecordedInstall {
    // The entry's InstallLocation, when the entry has one as a text value.
    std::optional<std::wstring> location{};
    // What that location is, with why.
    RecordedVerdict verdict{};
    // The folder, when it holds this product (install) or may be made again (nothing there).
    std::optional<Path> folder{};
    // The installed build's version, for an install.
    std::optional<std::string> version{};

    // Whether the entry names a location at all, whatever it holds.
    [[nodiscard]] bool found() const { return location.has_value(); }
    [[nodiscard]] bool is_install() const { return verdict.state == RecordedState::install; }
};

// The entry's InstallLocation, when it has one as a text value; nothing is judged.
[[nodiscard]] std::optional<std::wstring> recorded_location(host::Registry& registry);

// Reads the record and judges it, the protected folders taken from `environment` and seen
// through links. A missing entry or value, or one of another type, records nothing.
[[nodiscard]] RecordedInstall read_recorded_install(host::Registry& registry, host::Files& files,
                                                    const host::Environment& environment);

// The log's line for the record: the step "recorded install", the state and why, the folder.
void log_recorded_install(const RecordedInstall& recorded);

}  // namespace tessarine

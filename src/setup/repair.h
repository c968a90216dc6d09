// The repair (--repair, also with --silent): mends the install recorded for this user as it was
// made, without any window or page. The three program files in the recorded install folder, the
// uninstall entry, the file type and the shortcuts that the last install made are put back where
// they are missing or wrong; the boards and the settings are not touched.
#pragma once

#include <optional>
#include <string>

#include "base/product.h"
#include "host/machine.h"

namespace tessarine {

// Whether a repair makes a shortcut: as the last install recorded it; without a record, as an
// upgrade decides, keeping what is there.
[[nodiscard]] bool repair_makes_shortcut(std::optional<bool> recorded, bool there);

// The install folder a repair mends, from the uninstall entry's InstallLocation: its text when it
// is a full path; nothing when there is none or it is not one, so that there is nothing to repair.
[[nodiscard]] std::optional<std::string> repair_folder(
    const std::optional<std::wstring>& install_location);

// Repairs, logging each step. Exits as the silent install does, or with nothing_to_repair.
[[nodiscard]] product::SilentExit run_repair(host::Machine& machine);

}  // namespace tessarine

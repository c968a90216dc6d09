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

// Repairs the install recorded for this user (storage/recorded_install.h), logging each step. A
// record that names no install of this product is nothing to repair, and an install of a newer
// version is left as it is (newer_installed); otherwise exits as the silent install does.
[[nodiscard]] product::SilentExit run_repair(host::Machine& machine);

}  // namespace tessarine

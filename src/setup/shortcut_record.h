// Which shortcuts the last install made, recorded under the uninstall entry's key (its Shortcuts
// subkey) for the repair, which makes them again as they were made.
#pragma once

#include <optional>

#include "host/files.h"
#include "host/machine.h"

namespace tessarine {

// Which shortcuts the last install made; nothing for an install that recorded none.
struct ShortcutRecord {
    std::optional<bool> desktop;
    std::optional<bool> start_menu;
};

// The shortcuts the last install made, as recorded, and recording them for the next repair. The
// record is written only once the uninstall entry is there, under which it lies.
[[nodiscard]] ShortcutRecord read_shortcut_record(host::Registry& registry);
void record_shortcuts(bool desktop, bool start_menu, host::Registry& registry, host::Files& files);

}  // namespace tessarine

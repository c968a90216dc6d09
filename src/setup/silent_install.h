// The unattended install (--silent): the install transaction with the page's defaults, no window
// and no page, ending with an exit status that package managers can map.
#pragma once

#include <optional>
#include <string>

#include "base/path.h"
#include "base/product.h"
#include "host/machine.h"

namespace tessarine {

// A shortcut option: the default follows the earlier install on an upgrade (a shortcut the user
// removed stays removed) and is on for a first install; on and off are what was asked for.
enum class ShortcutChoice { by_default, on, off };

struct SilentInstallOptions {
    std::optional<Path> install_dir{};  // a full path; else the recorded one, else the default
    std::optional<Path> boards_dir{};   // a full path; else the recorded one, else the default
    ShortcutChoice desktop = ShortcutChoice::by_default;
    ShortcutChoice start_menu = ShortcutChoice::by_default;
    bool launch = false;
};

// Installs as the page would with these options; the exit status follows what of the shell
// integration reads back (silent_exit_for). Every step goes to the step log.
[[nodiscard]] product::SilentExit run_silent_install(const SilentInstallOptions& options,
                                                     host::Machine& machine);

}  // namespace tessarine

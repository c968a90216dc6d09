// One install at a time per user: the page's install, --silent and --repair each hold this lock
// while they place the program's files, read the integration back and retire an earlier install,
// so that two of them never interleave. The later one then finds the earlier one's install as an
// ordinary earlier install.
#pragma once

#include <chrono>
#include <optional>
#include <variant>

#include "host/machine.h"
#include "host/owned_mutex.h"

namespace tessarine {

// How long an install waits for another one of the same user's: an install with its script and
// read-back takes seconds, a slow machine's much longer.
inline constexpr std::chrono::seconds kInstallLockWait{60};

// The hold on this user's install lock (named after LOCALAPPDATA, page/page_lock_name.h): the
// mutex, or nothing at all when none could be made (an install is better done than refused).
using InstallLock = std::optional<host::OwnedMutex>;

// Takes this user's install lock, waiting up to `wait` while another install holds it; each
// outcome goes to the log. Nothing when the wait ran out.
[[nodiscard]] std::optional<InstallLock> take_install_lock(
    const host::Environment& environment, std::chrono::milliseconds wait = kInstallLockWait);

}  // namespace tessarine

// One install at a time per user: the page's install, --silent and --repair each hold this lock
// while they place the program's files, read the integration back and retire an earlier install,
// so that two of them never interleave. The later one then finds the earlier one's install as an
// ordinary earlier install.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

namespace tessarine::host {

class InstallLock {
public:
    InstallLock(InstallLock&&) noexcept;
    InstallLock& operator=(InstallLock&&) noexcept;
    ~InstallLock();

private:
    friend std::optional<InstallLock> take_install_lock(std::wstring_view,
                                                        std::chrono::milliseconds);
    struct Held;
    explicit InstallLock(std::unique_ptr<Held> held);
    std::unique_ptr<Held> held_;
};

// This user's install lock (named after `localappdata`, host/page_lock_name.h), waiting for it up
// to `wait` while another install holds it. Nothing when the wait ran out. A lock that cannot be
// made at all is taken as free and logged: the install is better done than refused. The lock
// belongs to the calling thread, which must be the one that drops it.
[[nodiscard]] std::optional<InstallLock> take_install_lock(std::wstring_view localappdata,
                                                           std::chrono::milliseconds wait);

// How long an install waits for another one of the same user's: an install with its script and
// read-back takes seconds, a slow machine's much longer.
inline constexpr std::chrono::seconds kInstallLockWait{60};

}  // namespace tessarine::host

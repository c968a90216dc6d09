#include "page/install_lock.h"

#include <string>

#include "host/log.h"
#include "page/page_lock_name.h"

namespace tessarine {

std::optional<InstallLock> take_install_lock(const host::Environment& environment,
                                             std::chrono::milliseconds wait) {
    const std::wstring name =
        install_lock_name(environment.variable(L"LOCALAPPDATA").value_or(L""));
    host::Result<std::optional<host::OwnedMutex>> taken = host::OwnedMutex::take(name, wait);
    if (!taken) {
        host::log_step("install lock, going on without it", taken.error());
        return InstallLock();
    }
    if (!*taken) {
        host::log_step("install lock", "not taken",
                       "another install for this user held it for " +
                           std::to_string(
                               std::chrono::duration_cast<std::chrono::seconds>(wait).count()) +
                           " seconds");
        return std::nullopt;
    }
    switch ((*taken)->taken()) {
        case host::OwnedMutex::Taken::at_once:
            break;
        case host::OwnedMutex::Taken::after_a_wait:
            host::log_step("install lock", "held by another install for this user",
                           "waited for it");
            break;
        case host::OwnedMutex::Taken::abandoned:
            host::log_step("install lock", "taken", "the earlier holder ended without releasing it");
            break;
    }
    return InstallLock(std::move(*taken));
}

}  // namespace tessarine

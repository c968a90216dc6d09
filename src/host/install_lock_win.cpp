#include <string>

#include "host/error.h"
#include "host/handles.h"
#include "host/install_lock.h"
#include "host/log.h"
#include "host/page_lock_name.h"
#include "host/windows.h"

namespace tessarine::host {

struct InstallLock::Held {
    KernelHandle mutex;
    bool owned = false;

    Held(KernelHandle handle, bool own) : mutex(std::move(handle)), owned(own) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (owned) ReleaseMutex(mutex.get());
    }
};

InstallLock::InstallLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}
InstallLock::InstallLock(InstallLock&&) noexcept = default;
InstallLock& InstallLock::operator=(InstallLock&&) noexcept = default;
InstallLock::~InstallLock() = default;

std::optional<InstallLock> take_install_lock(std::wstring_view localappdata,
                                             std::chrono::milliseconds wait) {
    const std::wstring name = install_lock_name(localappdata);
    KernelHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
    if (!mutex) {
        log_step("install lock, going on without it", last_error("CreateMutexW"));
        return InstallLock(std::make_unique<InstallLock::Held>(KernelHandle(), false));
    }
    DWORD waited = WaitForSingleObject(mutex.get(), 0);
    if (waited == WAIT_TIMEOUT) {
        log_step("install lock", "held by another install for this user", "waiting");
        waited = WaitForSingleObject(mutex.get(), static_cast<DWORD>(wait.count()));
    }
    switch (waited) {
        case WAIT_OBJECT_0:
            break;
        case WAIT_ABANDONED:
            // The holder ended without letting go: its install went no further.
            log_step("install lock", "taken", "the earlier holder ended without releasing it");
            break;
        case WAIT_TIMEOUT:
            log_step(
                "install lock", "not taken",
                "another install for this user held it for " +
                    std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) +
                    " seconds");
            return std::nullopt;
        default:
            log_step("install lock, going on without it", last_error("WaitForSingleObject"));
            return InstallLock(std::make_unique<InstallLock::Held>(KernelHandle(), false));
    }
    return InstallLock(std::make_unique<InstallLock::Held>(std::move(mutex), true));
}

}  // namespace tessarine::host

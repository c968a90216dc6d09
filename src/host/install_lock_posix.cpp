// The native build holds no lock: every install is the only one.
#include "host/install_lock.h"

namespace tessarine::host {

struct InstallLock::Held {};

InstallLock::InstallLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}
InstallLock::InstallLock(InstallLock&&) noexcept = default;
InstallLock& InstallLock::operator=(InstallLock&&) noexcept = default;
InstallLock::~InstallLock() = default;

std::optional<InstallLock> take_install_lock(std::wstring_view, std::chrono::milliseconds) {
    return InstallLock(std::make_unique<InstallLock::Held>());
}

}  // namespace tessarine::host

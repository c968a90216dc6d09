#include <utility>

#include "host/page_lock.h"
#include "host/windows.h"

namespace tessarine::host {

std::optional<PageLock> PageLock::take(std::wstring_view localappdata) {
    const std::wstring name = page_lock_name(localappdata);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    DWORD code = GetLastError();
    // Held: by a session of this user, or (access denied) by one of this user's elevated ones.
    if (mutex != nullptr && code == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return std::nullopt;
    }
    if (mutex == nullptr && code == ERROR_ACCESS_DENIED) return std::nullopt;
    return PageLock(mutex);
}

PageLock::PageLock(PageLock&& other) noexcept : mutex_(std::exchange(other.mutex_, nullptr)) {}

PageLock& PageLock::operator=(PageLock&& other) noexcept {
    if (this != &other) {
        release();
        mutex_ = std::exchange(other.mutex_, nullptr);
    }
    return *this;
}

PageLock::~PageLock() { release(); }

void PageLock::release() {
    // The mutex lives as long as a handle to it is open; closing ours is what frees the name.
    if (mutex_ != nullptr) CloseHandle(std::exchange(mutex_, nullptr));
}

}  // namespace tessarine::host

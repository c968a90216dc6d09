#include "host/handles.h"
#include "host/named_mutex.h"
#include "host/windows.h"

namespace tessarine::host {

struct NamedMutex::Held {
    KernelHandle mutex;
};

NamedMutex::NamedMutex(std::unique_ptr<Held> held) : held_(std::move(held)) {}
NamedMutex::NamedMutex(NamedMutex&&) noexcept = default;
NamedMutex& NamedMutex::operator=(NamedMutex&&) noexcept = default;
NamedMutex::~NamedMutex() = default;
void NamedMutex::release() { held_.reset(); }

std::optional<NamedMutex> NamedMutex::take(const std::wstring& name) {
    KernelHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
    DWORD code = GetLastError();
    // Held: by a process of this user, or (access denied) by one of this user's elevated ones.
    if (mutex && code == ERROR_ALREADY_EXISTS) return std::nullopt;
    if (!mutex && code == ERROR_ACCESS_DENIED) return std::nullopt;
    return NamedMutex(std::make_unique<Held>(Held{.mutex = std::move(mutex)}));
}

}  // namespace tessarine::host

#include "host/owned_mutex.h"

#include "host/handles.h"
#include "host/windows.h"

namespace tessarine::host {

struct OwnedMutex::Held {
    KernelHandle mutex;

    explicit Held(KernelHandle handle) : mutex(std::move(handle)) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { ReleaseMutex(mutex.get()); }
};

OwnedMutex::OwnedMutex(std::unique_ptr<Held> held, Taken taken)
    : held_(std::move(held)), taken_(taken) {}
OwnedMutex::OwnedMutex(OwnedMutex&&) noexcept = default;
OwnedMutex& OwnedMutex::operator=(OwnedMutex&&) noexcept = default;
OwnedMutex::~OwnedMutex() = default;

Result<std::optional<OwnedMutex>> OwnedMutex::take(const std::wstring& name,
                                                   std::chrono::milliseconds wait) {
    KernelHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
    if (!mutex) return std::unexpected(last_error("CreateMutexW"));
    Taken taken = Taken::at_once;
    DWORD waited = WaitForSingleObject(mutex.get(), 0);
    if (waited == WAIT_TIMEOUT) {
        taken = Taken::after_a_wait;
        waited = WaitForSingleObject(mutex.get(), static_cast<DWORD>(wait.count()));
    }
    switch (waited) {
        case WAIT_OBJECT_0:
            break;
        case WAIT_ABANDONED:
            taken = Taken::abandoned;
            break;
        case WAIT_TIMEOUT:
            return std::optional<OwnedMutex>();
        default:
            return std::unexpected(last_error("WaitForSingleObject"));
    }
    return std::optional<OwnedMutex>(OwnedMutex(std::make_unique<Held>(std::move(mutex)), taken));
}

}  // namespace tessarine::host

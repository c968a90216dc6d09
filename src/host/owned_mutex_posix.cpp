// The native build holds no mutex: every owner is the only one.
#include "host/owned_mutex.h"

namespace tessarine::host {

struct OwnedMutex::Held {};

OwnedMutex::OwnedMutex(std::unique_ptr<Held> held, Taken taken)
    : held_(std::move(held)), taken_(taken) {}
OwnedMutex::OwnedMutex(OwnedMutex&&) noexcept = default;
OwnedMutex& OwnedMutex::operator=(OwnedMutex&&) noexcept = default;
OwnedMutex::~OwnedMutex() = default;

Result<std::optional<OwnedMutex>> OwnedMutex::take(const std::wstring&,
                                                   std::chrono::milliseconds) {
    return std::optional<OwnedMutex>(OwnedMutex(std::make_unique<Held>(), Taken::at_once));
}

}  // namespace tessarine::host

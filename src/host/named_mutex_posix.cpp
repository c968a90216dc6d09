// The native build holds no mutex: every name is free.
#include "host/named_mutex.h"

namespace tessarine::host {

struct NamedMutex::Held {};

NamedMutex::NamedMutex(std::unique_ptr<Held> held) : held_(std::move(held)) {}
NamedMutex::NamedMutex(NamedMutex&&) noexcept = default;
NamedMutex& NamedMutex::operator=(NamedMutex&&) noexcept = default;
NamedMutex::~NamedMutex() = default;
void NamedMutex::release() { held_.reset(); }

std::optional<NamedMutex> NamedMutex::take(const std::wstring&) {
    return NamedMutex(std::make_unique<Held>());
}

}  // namespace tessarine::host

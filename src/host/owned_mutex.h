// A named mutex that one thread owns at a time, waited for: what keeps two processes' steps apart
// for as long as the owner holds it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "host/error.h"

namespace tessarine::host {

class OwnedMutex {
public:
    // How waiting for the mutex `name` went.
    enum class Taken {
        at_once,       // nobody held it
        after_a_wait,  // another held it and let go within the wait
        abandoned,     // its owner ended without letting go
    };

    // Owns the mutex `name`, waiting up to `wait` while another owner holds it: nothing when the
    // wait ran out. A mutex that cannot be made or waited for is an error; the caller decides.
    // The calling thread owns it and must be the one that drops it.
    [[nodiscard]] static Result<std::optional<OwnedMutex>> take(const std::wstring& name,
                                                               std::chrono::milliseconds wait);

    OwnedMutex(OwnedMutex&&) noexcept;
    OwnedMutex& operator=(OwnedMutex&&) noexcept;
    ~OwnedMutex();

    [[nodiscard]] Taken taken() const { return taken_; }

private:
    struct Held;
    OwnedMutex(std::unique_ptr<Held> held, Taken taken);
    std::unique_ptr<Held> held_;
    Taken taken_ = Taken::at_once;
};

}  // namespace tessarine::host

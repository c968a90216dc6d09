// A failed system call as a value: the call's name and the code that GetLastError (or
// WSAGetLastError) gave right after it. The system's words for it are looked up only on demand.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tessarine::host {

struct Error {
    std::string_view operation;  // the failing call, e.g. "CopyFileW"
    std::uint32_t code = 0;

    // The system's message for the code, without its line break, then " (os error N)".
    [[nodiscard]] std::string text() const;
};

// The calling thread's last-error value, for `operation`. Call it on the line after the call.
[[nodiscard]] Error last_error(std::string_view operation);

template <typename T = void>
using Result = std::expected<T, Error>;

}  // namespace tessarine::host

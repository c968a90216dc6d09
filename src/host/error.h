// A failure as a value: mostly a failed system call, with the call's name and the code that
// GetLastError (or WSAGetLastError) gave right after it, whose words are looked up only on demand;
// or a failure that no system call gave, told in words of its own (Error::reason).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tessarine::host {

struct Error {
    std::string_view operation;  // the failing call, e.g. "CopyFileW"
    std::uint32_t code = 0;
    std::string words{};  // a reason's own words; empty for a system call's failure

    // A failure that no system call gave: its text is `words` as they are.
    [[nodiscard]] static Error reason(std::string words) {
        return Error{.operation = {}, .code = 0, .words = std::move(words)};
    }

    // A reason's words; else the system's message for the code, without its line break, then
    // " (os error N)".
    [[nodiscard]] std::string text() const;
};

// The calling thread's last-error value, for `operation`. Call it on the line after the call.
[[nodiscard]] Error last_error(std::string_view operation);

template <typename T = void>
using Result = std::expected<T, Error>;

// The first failure of a course of steps that goes on past each one.
class FirstFailure {
public:
    // Keeps the step's failure when it is the first; gives whether the step succeeded.
    bool add(const Result<>& step) {
        if (!step && !first_) first_ = step.error();
        return step.has_value();
    }
    // Success when no step failed, else the first failure.
    [[nodiscard]] Result<> result() const {
        if (first_) return std::unexpected(*first_);
        return {};
    }

private:
    std::optional<Error> first_;
};

}  // namespace tessarine::host

// The one loop for the calls that fill a buffer of the caller's and say when it was too small:
// the buffer grows until the answer fits.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "host/error.h"

namespace tessarine::host {

// What one call made of the buffer it was given.
struct Fill {
    enum class Kind { fits, too_small, failed };
    Kind kind = Kind::failed;
    std::size_t size = 0;  // fits: the units written; too_small: the units needed, 0 for "more"
    Error error{};         // failed: why

    static Fill fits(std::size_t written) { return {Kind::fits, written, {}}; }
    static Fill too_small(std::size_t needed = 0) { return {Kind::too_small, needed, {}}; }
    static Fill failed(Error error) { return {Kind::failed, 0, std::move(error)}; }
};

// Calls `fill(buffer)` with a buffer of `size` units and, while it answers that the buffer is too
// small, again with the units it needs (at least twice as many), up to `most` units. Gives the
// buffer cut to the units written, the call's failure, or `too_big` when it never fitted.
template <typename Buffer = std::wstring, typename Filler>
[[nodiscard]] Result<Buffer> grow_until_fits(std::size_t size, std::size_t most, Error too_big,
                                             Filler fill) {
    while (size <= most) {
        Buffer buffer(size, typename Buffer::value_type{});
        Fill answer = fill(buffer);
        if (answer.kind == Fill::Kind::failed) return std::unexpected(std::move(answer.error));
        if (answer.kind == Fill::Kind::fits) {
            buffer.resize(std::min(answer.size, buffer.size()));
            return buffer;
        }
        size = std::max(answer.size, size * 2);
    }
    return std::unexpected(std::move(too_big));
}

// The answer of a call that gives the units it wrote without the terminator, the units it needs
// (or the buffer's size) when the buffer is too small, and 0 when it failed.
[[nodiscard]] inline Fill fill_by_length(std::size_t answer, std::size_t size,
                                         std::string_view operation) {
    if (answer == 0) return Fill::failed(last_error(operation));
    if (answer < size) return Fill::fits(answer);
    return Fill::too_small(answer + 1);
}

}  // namespace tessarine::host

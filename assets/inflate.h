// The expander of the assets that the build stores compressed: raw DEFLATE (RFC 1951), the form
// that zlib's deflate writes without its zlib or gzip wrapper.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace tessarine::assets {

// Expands `stream`, which must come to exactly `size` bytes. Takes stored, fixed-code and
// dynamic-code blocks; refuses, as zlib does, a malformed block or code, a distance before the
// first byte and a stream that ends before its final block does. Refuses too a stream that has
// more bytes after that block than its last byte's padding bits, and one that expands to any
// other size than `size` (it stops as soon as it would pass it).
std::optional<std::string> inflate(std::span<const unsigned char> stream, std::size_t size);

}  // namespace tessarine::assets

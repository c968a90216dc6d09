// The key of a session that shows a page: only the page, whose address carries it, can reach the
// session's routes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "host/error.h"

namespace tessarine {

// 144 bits from the system's random source, written as 24 characters.
inline constexpr std::size_t kSessionKeyBytes = 18;

// `bytes` in the URL-safe base64 alphabet (A-Z a-z 0-9 - _), without padding: four characters
// for each three bytes.
std::string session_key_text(std::span<const std::uint8_t> bytes);

// A new key. Fails when the system's random source gives nothing: there is no weaker key.
[[nodiscard]] host::Result<std::string> make_session_key();

}  // namespace tessarine

// The system's random source, for secrets.
#pragma once

#include <cstdint>
#include <span>

#include "host/error.h"

namespace tessarine::host {

// Fills `into` from the system's cryptographic random source (BCryptGenRandom with the system's
// preferred generator, else RtlGenRandom). Fails, leaving nothing weaker in its place, when
// neither gives the bytes.
[[nodiscard]] Result<> random_bytes(std::span<std::uint8_t> into);

}  // namespace tessarine::host

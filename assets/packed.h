// An asset as the build stores it (cmake/pack_asset.py): its size and the CRC-32 of its bytes,
// each four bytes little-endian, then the bytes compressed as raw DEFLATE.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessarine::assets {

// The asset's bytes, or nothing when `packed` is shorter than its header, its stream does not
// expand to the size it records (assets/inflate.h) or the bytes are not those of its CRC-32.
std::optional<std::string> unpack(std::span<const unsigned char> packed);

// The CRC-32 of `bytes` (ISO-HDLC: zlib's, PNG's and ZIP's).
std::uint32_t crc32(std::string_view bytes);

}  // namespace tessarine::assets

/*
 * Turns a packed asset back into its bytes: `unpack` reads the size and checksum from the header,
 * has `inflate` expand the rest to exactly that size, and compares the CRC-32 of the result.
 */
#include "assets/packed.h"

#include "assets/inflate.h"

namespace tessarine::assets {
namespace {

constexpr std::size_t kHeaderSize = 8;

std::uint32_t little_endian(std::span<const unsigned char, 4> bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

}  // namespace

std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (const char byte : bytes) {
        // Without the cast, a negative `char` would be sign-extended and change the upper 24 bits
        // too.
        crc ^= static_cast<unsigned char>(byte);
        // The subtraction gives all ones when the low bit is set and 0 otherwise, so the
        // polynomial is applied only for a 1 bit.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::optional<std::string> unpack(std::span<const unsigned char> packed) {
    // The fixed-size header reads below need these eight bytes to exist.
    if (packed.size() < kHeaderSize) return std::nullopt;
    const std::uint32_t size = little_endian(packed.first<4>());
    const std::uint32_t crc = little_endian(packed.subspan<4, 4>());
    std::optional<std::string> bytes = inflate(packed.subspan(kHeaderSize), size);
    if (!bytes || crc32(*bytes) != crc) return std::nullopt;
    return bytes;
}

}  // namespace tessarine::assets

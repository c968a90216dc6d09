/*
 * Draws random bytes and writes them as text that can stand in an address unescaped.
 */
#include "page/session_key.h"

#include <array>
#include <string_view>

#include "host/random.h"

namespace tessarine {

std::string session_key_text(std::span<const std::uint8_t> bytes) {
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    std::uint32_t bits = 0;
    int held = 0;
    for (std::uint8_t byte : bytes) {
        // At most 4 bits wait here, so 12 are in use at once; older ones shift out harmlessly.
        bits = (bits << 8) | byte;
        held += 8;
        while (held >= 6) {
            held -= 6;
            text += kAlphabet[(bits >> held) & 0x3F];
        }
    }
    // Zeros fill the last character: 0x4D gives 010011 and 01, which becomes 010000, so "TQ".
    if (held > 0) text += kAlphabet[(bits << (6 - held)) & 0x3F];
    return text;
}

host::Result<std::string> make_session_key() {
    std::array<std::uint8_t, kSessionKeyBytes> bytes{};
    if (host::Result<> filled = host::random_bytes(bytes); !filled) {
        return std::unexpected(filled.error());
    }
    return session_key_text(bytes);
}

}  // namespace tessarine

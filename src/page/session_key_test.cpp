/*
 * Checks the encoding against fixed bytes, then the length, alphabet and difference of two keys
 * from the system's random source.
 */
#include "page/session_key.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace tessarine {
namespace {

TEST(SessionKey, IsWrittenInTheUrlSafeAlphabet) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    // 0xFB 0xFF 0xBF splits into 62, 63, 62, 63, the alphabet's last two places. The two shorter
    // inputs leave 4 and 2 bits over, which still get a character.
    const Case cases[] = {
        {{}, ""},
        {{0x00, 0x00, 0x00}, "AAAA"},
        {{0xFB, 0xFF, 0xBF}, "-_-_"},  // the two characters that differ from plain base64
        {{0x4D, 0x61, 0x6E}, "TWFu"},
        {{0x4D, 0x61}, "TWE"},  // no padding
        {{0x4D}, "TQ"},
    };
    for (const Case& c : cases) EXPECT_EQ(session_key_text(c.bytes), c.text);
}

TEST(SessionKey, HoldsAtLeast128BitsAndDiffersEachTime) {
    host::Result<std::string> first = make_session_key();
    host::Result<std::string> second = make_session_key();
    ASSERT_TRUE(first && second);
    EXPECT_GE(kSessionKeyBytes * 8, 128u);
    // 18 bytes are 144 bits, which six to a character fill 24 exactly.
    EXPECT_EQ(first->size(), 24u);
    EXPECT_EQ(first->find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos)
        << *first;
    EXPECT_NE(*first, *second);
}

}  // namespace
}  // namespace tessarine

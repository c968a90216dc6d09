#include "base/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine {
namespace {

using namespace std::string_literals;

// Builds a wide text from raw code units, so that tests can hold unpaired surrogates.
std::wstring units(std::initializer_list<std::uint32_t> list) {
    std::wstring out;
    for (const std::uint32_t u : list) {
        out.push_back(static_cast<wchar_t>(u));
    }
    return out;
}

// The UTF-8 form of one scalar value, written out here apart from the code under test.
std::string utf8_of(char32_t c) {
    std::string out;
    const auto put = [&out](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
    return out;
}

// The wide form of one scalar value: a surrogate pair where wchar_t is 16 bits wide.
std::wstring wide_of(char32_t c) {
    if (sizeof(wchar_t) == 2 && c >= 0x10000) {
        return units({0xD800 + ((c - 0x10000) >> 10), 0xDC00 + ((c - 0x10000) & 0x3FF)});
    }
    return units({c});
}

const std::string kReplacement = "\xEF\xBF\xBD";

struct TextCase {
    std::string input;
    std::string expected;
};

TEST(Utf8Lossy, ReplacesEachMaximalSubpart) {
    const std::string r = kReplacement;
    const std::vector<TextCase> cases = {
        {"", ""},
        {"plain", "plain"},
        {"\u00e9\u6f22\U0001F600\U0010FFFF", "\u00e9\u6f22\U0001F600\U0010FFFF"},
        {"\xEF\xBF\xBD", r},
        // The example of the Unicode standard (chapter 3, U+FFFD substitution of maximal
        // subparts).
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" + r + r + r + "b" + r + "c" + r + r + "d"},
        // Lone continuation bytes and bytes that never start a sequence.
        {"\x80", r},
        {"\xBF\xBF", r + r},
        {"\xC0", r},
        {"\xC1\xBF", r + r},
        {"\xF5\x80\x80\x80", r + r + r + r},
        {"\xFF", r},
        // Overlong forms are cut at their second byte.
        {"\xC0\x80", r + r},
        {"\xE0\x80\x80", r + r + r},
        {"\xE0\x9F\xBF", r + r + r},
        {"\xF0\x80\x80\x80", r + r + r + r},
        {"\xF0\x8F\xBF\xBF", r + r + r + r},
        // Encoded surrogates and values above U+10FFFF.
        {"\xED\xA0\x80", r + r + r},
        {"\xED\xBF\xBF", r + r + r},
        {"\xED\x9F\xBF", "\uD7FF"},
        {"\xF4\x90\x80\x80", r + r + r + r},
        // A truncated sequence is one replacement, and the byte that broke it is read again.
        {"\xE2\x82", r},
        {"\xE2\x82"
         "a",
         r + "a"},
        {"\xF0\x9F\x98", r},
        {"\xF0\x9F\x98\xC3\xA9", r + "\u00e9"},
        {"\xE2\xE2\x82\xAC", r + "\u20ac"},
        {"\xC3", r},
        {"x\xC3", "x" + r},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(utf8_lossy(c.input), c.expected) << testing::PrintToString(c.input);
        EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected) << testing::PrintToString(c.input);
    }
}

TEST(Utf8Lossy, OutputIsValidAndValidInputIsKept) {
    // Every text of one or two bytes, and every three-byte text with a multi-byte lead byte
    // and interesting continuation bytes.
    std::vector<std::string> inputs;
    for (int a = 0; a < 256; ++a) {
        inputs.push_back(std::string(1, static_cast<char>(a)));
        for (int b = 0; b < 256; ++b) {
            inputs.push_back({static_cast<char>(a), static_cast<char>(b)});
        }
    }
    const int edges[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xF4};
    for (int lead = 0xE0; lead <= 0xF4; ++lead) {
        for (const int b : edges) {
            for (const int c : edges) {
                inputs.push_back(
                    {static_cast<char>(lead), static_cast<char>(b), static_cast<char>(c)});
            }
        }
    }
    for (const std::string& in : inputs) {
        const std::string out = utf8_lossy(in);
        ASSERT_TRUE(is_valid_utf8(out)) << testing::PrintToString(in);
        ASSERT_EQ(is_valid_utf8(in), out == in) << testing::PrintToString(in);
    }
}

TEST(IsUnicodeWhiteSpace, MatchesThePropertyAndNotItsNeighbours) {
    const char32_t white[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,  0x1680,
                              0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (const char32_t c : white) {
        EXPECT_TRUE(is_unicode_white_space(c)) << static_cast<std::uint32_t>(c);
    }
    // Neighbours, and the invisible characters that are not white space: the Mongolian vowel
    // separator (no longer white space), the zero-width space and the byte-order mark.
    const char32_t other[] = {0x00,   0x08,   0x0E,   0x1F,   0x21,   0x84,   0x86,   0x9F,
                              0xA1,   0x167F, 0x1681, 0x180E, 0x1FFF, 0x200B, 0x2027, 0x202A,
                              0x202E, 0x2030, 0x205E, 0x2060, 0x2FFF, 0x3001, 0xFEFF, 0xFFFD};
    for (const char32_t c : other) {
        EXPECT_FALSE(is_unicode_white_space(c)) << static_cast<std::uint32_t>(c);
    }
}

TEST(TrimWhiteSpace, TrimsWholeCharactersAtBothEnds) {
    const std::vector<TextCase> cases = {
        {"", ""},
        {" \t\r\n", ""},
        {"  a b  ", "a b"},
        {"\r\nC:\\Boards\r\n", "C:\\Boards"},
        {"\u00a0\u3000\u2003x\u2028\u0085\u202f", "x"},
        {"a\u3000b", "a\u3000b"},
        {"\u00e9", "\u00e9"},
        {" \U0001F600 ", "\U0001F600"},
        // U+0120 ends in the byte A0 and U+2080 starts like U+2000: neither is white space.
        {"\u0120", "\u0120"},
        {"\u2080 ", "\u2080"},
        {" \u2080", "\u2080"},
        {"\u3000", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(trim_white_space(c.input), c.expected) << c.input;
    }
    const std::string text = "  abc ";
    const std::string_view trimmed = trim_white_space(text);
    EXPECT_EQ(trimmed.data(), text.data() + 2);
    EXPECT_EQ(trimmed.size(), 3u);
}

TEST(ReplaceAll, ReplacesEveryOccurrenceOnce) {
    struct Case {
        std::string text, marker, with, expected;
    };
    const std::vector<Case> cases = {
        {"a {x} b {x}", "{x}", "1", "a 1 b 1"},
        {"{x}{x}", "{x}", "", ""},
        {"{x}", "{x}", "{x}{x}", "{x}{x}"},
        {"aaa", "aa", "b", "ba"},
        {"no marker", "{x}", "1", "no marker"},
        {"", "{x}", "1", ""},
        {"text", "", "1", "text"},
        {"{dir}", "{dir}", "C:\\\u00e9", "C:\\\u00e9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replace_all(c.text, c.marker, c.with), c.expected) << c.text;
    }
}

TEST(HexDigits, WritesLowerCaseDigitsPaddedToTheWidth) {
    EXPECT_EQ(hex_digits(0), "0");
    EXPECT_EQ(hex_digits(0x1a2b), "1a2b");
    EXPECT_EQ(hex_digits(0xau, 16), "000000000000000a");
    EXPECT_EQ(hex_digits(0x0123456789abcdefu, 16), "0123456789abcdef");
    EXPECT_EQ(hex_digits(0xffffffffffffffffu, 4), "ffffffffffffffff");
}

TEST(DecimalDigits, WritesDigitsPaddedToTheWidth) {
    EXPECT_EQ(decimal_digits(0), "0");
    EXPECT_EQ(decimal_digits(7, 3), "007");
    EXPECT_EQ(decimal_digits(2027, 2), "2027");
    EXPECT_EQ(decimal_digits(0xffffffffffffffffu, 4), "18446744073709551615");
}

TEST(EqualsAsciiCaseInsensitive, FoldsOnlyTheLettersAToZ) {
    struct Case {
        std::string a;
        std::string b;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"Content-Length", "content-length", true},
        {"HOST", "host", true},
        {"", "", true},
        {"@[`{", "@[`{", true},
        {"@", "`", false},  // the neighbours of A..Z and a..z stay apart
        {"[", "{", false},
        {"\xC3\x89", "\xC3\xA9", false},  // É and é
        {"host", "hos", false},
        {"host ", "host", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(equals_ascii_case_insensitive(c.a, c.b), c.equal) << c.a << " | " << c.b;
    }
    EXPECT_EQ(ascii_lower(L'Q'), L'q');
    EXPECT_EQ(ascii_lower(L'\u00c5'), L'\u00c5');
}

TEST(ToLowerUnicode, MapsTheCoveredBlocks) {
    const std::vector<TextCase> cases = {
        {"Tessarine BOARD 42 [@]", "tessarine board 42 [@]"},
        {"\u00c0\u00c9\u00d6\u00d8\u00de", "\u00e0\u00e9\u00f6\u00f8\u00fe"},
        {"\u00d7\u00df\u00f7\u00ff", "\u00d7\u00df\u00f7\u00ff"},
        {"\u0100\u0130\u0131\u0132\u0139\u0147\u0149\u014a\u0176\u0178\u0179\u017d\u017f",
         "\u0101i\u0131\u0133\u013a\u0148\u0149\u014b\u0177\u00ff\u017a\u017e\u017f"},
        {"\u0386\u0388\u038c\u038e\u038f\u0391\u03a3\u03a9\u03ab",
         "\u03ac\u03ad\u03cc\u03cd\u03ce\u03b1\u03c3\u03c9\u03cb"},
        {"\u03c2\u03d8\u03f4\u03f9\u03fd", "\u03c2\u03d9\u03b8\u03f2\u037b"},
        {"\u0400\u040f\u0410\u042f\u0430\u0460\u048a\u04c0\u04c1\u04d0",
         "\u0450\u045f\u0430\u044f\u0430\u0461\u048b\u04cf\u04c2\u04d1"},
        // Outside the covered blocks nothing changes: Latin Extended-B, Armenian, full-width
        // Latin, Deseret.
        {"\u0187\u0531\uff21\U00010400", "\u0187\u0531\uff21\U00010400"},
        {"A\xFF"
         "B",
         "a" + kReplacement + "b"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(to_lower_unicode(c.input), c.expected) << c.input;
    }
}

TEST(ToLowerUnicode, IsIdempotentOverTheCoveredBlocks) {
    // A small letter never maps on, so a faulty pair parity shows up as a second change.
    for (char32_t c = 0; c < 0x500; ++c) {
        const std::string once = to_lower_unicode(utf8_of(c));
        ASSERT_EQ(to_lower_unicode(once), once) << static_cast<std::uint32_t>(c);
    }
}

TEST(WideText, ConvertsEveryScalarValueBothWays) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c == 0xD800) {
            c = 0xE000;
        }
        const std::string utf8 = utf8_of(c);
        const std::wstring wide = wide_of(c);
        ASSERT_TRUE(is_valid_utf8(utf8)) << static_cast<std::uint32_t>(c);
        ASSERT_EQ(wide_from_utf8(utf8), wide) << static_cast<std::uint32_t>(c);
        ASSERT_EQ(utf8_from_wide(wide), utf8) << static_cast<std::uint32_t>(c);
    }
    const std::string mixed = "C:\\Users\\\u00c5sa\\\u6f22\U0001F600\\Boards";
    EXPECT_EQ(utf8_from_wide(wide_from_utf8(mixed)), mixed);
    EXPECT_EQ(utf8_from_wide(L"C:\\Users\\Ann"), "C:\\Users\\Ann");
}

TEST(WideText, EncodesKnownUnits) {
    EXPECT_EQ(wide_from_utf8("a\u00e9\u6f22"), units({0x61, 0xE9, 0x6F22}));
    if constexpr (sizeof(wchar_t) == 2) {
        EXPECT_EQ(wide_from_utf8("\U0001F600"), units({0xD83D, 0xDE00}));
        EXPECT_EQ(wide_from_utf8("\U0010FFFF"), units({0xDBFF, 0xDFFF}));
    } else {
        EXPECT_EQ(wide_from_utf8("\U0001F600"), units({0x1F600}));
    }
    // Ill-formed UTF-8 becomes U+FFFD, one per maximal subpart.
    EXPECT_EQ(wide_from_utf8("a\xED\xA0\x80"
                             "b\xE2\x82"),
              units({0x61, 0xFFFD, 0xFFFD, 0xFFFD, 0x62, 0xFFFD}));
}

TEST(WideText, ReplacesUnitsThatAreNoCharacter) {
    const std::string r = kReplacement;
    if constexpr (sizeof(wchar_t) == 2) {
        EXPECT_EQ(utf8_from_wide(units({0x61, 0xD800, 0x62})), "a" + r + "b");
        EXPECT_EQ(utf8_from_wide(units({0x61, 0xDC00, 0x62})), "a" + r + "b");
        EXPECT_EQ(utf8_from_wide(units({0xDE00, 0xD83D})), r + r);
        EXPECT_EQ(utf8_from_wide(units({0xD83D, 0xD83D, 0xDE00})), r + "\U0001F600");
        EXPECT_EQ(utf8_from_wide(units({0x61, 0xD83D})), "a" + r);
        EXPECT_EQ(utf8_from_wide(units({0xD83D, 0xE000})), r + "\uE000");
        EXPECT_EQ(utf8_from_wide(units({0xD83D, 0xDE00})), "\U0001F600");
    } else {
        EXPECT_EQ(utf8_from_wide(units({0x61, 0xD800, 0x62})), "a" + r + "b");
        EXPECT_EQ(utf8_from_wide(units({0xDFFF})), r);
        EXPECT_EQ(utf8_from_wide(units({0x110000})), r);
        EXPECT_EQ(utf8_from_wide(units({0xFFFFFFFF})), r);
        // A surrogate pair is two units here, not one character.
        EXPECT_EQ(utf8_from_wide(units({0xD83D, 0xDE00})), r + r);
        EXPECT_EQ(utf8_from_wide(units({0x10FFFF})), "\U0010FFFF");
    }
}

}  // namespace
}  // namespace tessarine

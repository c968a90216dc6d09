#pragma once

// Small text routines over UTF-8 and wide text. They take a borrowed text, return a new one and
// keep no state. None of them can fail: ill-formed input is read lossily (each ill-formed sequence
// counts as one U+FFFD), so every text they give back is valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessarine {

// One step of UTF-8 decoding: the scalar value at a position and how many bytes it took. An
// ill-formed sequence gives U+FFFD with `ok` false; its length is the maximal subpart, that is
// the lead byte and the continuation bytes that could still have begun a well-formed sequence,
// so the offending byte is read again as the start of the next step.
struct Decoded {
    char32_t value;
    std::size_t length;
    bool ok;
};

Decoded decode_utf8_at(std::string_view s, std::size_t pos);

// Appends the UTF-8 form of the scalar value `c`.
void append_utf8(std::string& out, char32_t c);

// Calls `f` with each scalar value of `s`, U+FFFD standing for each ill-formed sequence.
template <typename F>
void for_each_scalar(std::string_view s, F&& f) {
    for (std::size_t pos = 0; pos < s.size();) {
        const Decoded d = decode_utf8_at(s, pos);
        pos += d.length;
        f(d.value);
    }
}

// `bytes` as valid UTF-8: each maximal ill-formed subpart (as the WHATWG decoder counts them)
// becomes one U+FFFD. Overlong forms, encoded surrogates and code points above U+10FFFF are
// ill-formed.
std::string utf8_lossy(std::string_view bytes);

// Whether `bytes` is well-formed UTF-8 throughout.
bool is_valid_utf8(std::string_view bytes);

// Whether `c` has the Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

// `utf8` without leading and trailing characters that have the White_Space property. The
// result is a view into `utf8`. Trimming stops at the first ill-formed sequence from each end.
std::string_view trim_white_space(std::string_view utf8);

// `text` with every occurrence of `marker` replaced by `with`, scanning left to right without
// overlaps; the inserted text is not scanned again. An empty marker leaves the text unchanged.
std::string replace_all(std::string_view text, std::string_view marker, std::string_view with);

// `value` in lower-case hexadecimal, zeros in front up to `width` digits: hex_digits(26) is "1a",
// hex_digits(26, 4) "001a".
std::string hex_digits(std::uint64_t value, std::size_t width = 1);

// `value` in decimal, zeros in front up to `width` digits: decimal_digits(7, 3) is "007",
// decimal_digits(2027, 2) "2027".
std::string decimal_digits(std::uint64_t value, std::size_t width = 1);

// `c` with the letters A to Z made a to z, every other unit as it is: for names that only ASCII
// letters fold in.
template <typename Char>
constexpr Char ascii_lower(Char c) {
    return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

// Whether `a` and `b` are equal when the letters A to Z count as a to z.
bool equals_ascii_case_insensitive(std::string_view a, std::string_view b);

// `c` by the Unicode simple lower-case mapping, as far as to_lower_unicode reaches.
char32_t simple_lower(char32_t c);

// `utf8` lower-cased by the Unicode simple lower-case mapping, as far as it reaches here: ASCII,
// Latin-1 Supplement, Latin Extended-A, the Greek and Coptic block and the Cyrillic block
// (U+0000..U+017F and U+0370..U+04FF). Characters elsewhere are left unchanged.
std::string to_lower_unicode(std::string_view utf8);

// Wide text to UTF-8. Where wchar_t is UTF-16 (Windows) an unpaired surrogate becomes U+FFFD;
// where it is 32 bits wide each unit is a code point and a surrogate or a value above
// U+10FFFF becomes U+FFFD.
std::string utf8_from_wide(std::wstring_view wide);

// UTF-8 to wide text: UTF-16 with surrogate pairs where wchar_t is 16 bits wide, one unit per
// code point otherwise. Ill-formed input is read lossily as in utf8_lossy.
std::wstring wide_from_utf8(std::string_view utf8);

}  // namespace tessarine

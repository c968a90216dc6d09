#pragma once

// Small text routines over UTF-8. They take a borrowed text, return a new one and keep no
// state. None of them can fail: ill-formed input is read lossily (each ill-formed sequence
// counts as one U+FFFD), so every text they give back is valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessarine {

// The complete JSON string literal for `text`, quotes included. Quote, backslash and the
// control characters U+0000..U+001F are escaped (short forms where JSON has them, else
// \u00xx in lower-case hex); everything else, including U+007F, U+2028 and characters beyond
// the Basic Multilingual Plane, is written as it is.
std::string serde_json_string(std::string_view text);

// The value of the string field `field` in a flat JSON object text, found by scanning rather
// than parsing: the first occurrence of the quoted field name anywhere in the text, then the
// first colon after it, then Unicode white space, then a double-quoted value in which a
// backslash keeps the next character whatever it is. Absent when the name does not occur,
// no colon follows, the value is not a string, or its closing quote is missing.
std::optional<std::string> extract_json_str_field(std::string_view json, std::string_view field);

// `text` made safe inside a double-quoted HTML attribute or as element text: &, ", < and >
// become "&amp;", "&quot;", "&lt;" and "&gt;". Entities already in the text are escaped again.
std::string html_escape_attr(std::string_view text);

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

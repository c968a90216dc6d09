#include "base/text.h"

#include <charconv>
#include <cstddef>
#include <cstdint>

namespace tessarine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_surrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDFFF; }

}  // namespace

Decoded decode_utf8_at(std::string_view s, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(s[pos]);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    std::size_t continuations = 0;
    char32_t value = 0;
    // The range allowed for the second byte is narrower after some lead bytes: that is where
    // overlong forms (E0, F0), encoded surrogates (ED) and values above U+10FFFF (F4) are cut.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        value = lead & 0x0Fu;
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        value = lead & 0x07u;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return {kReplacement, 1, false};
    }
    std::size_t length = 1;
    for (; length <= continuations; ++length) {
        if (pos + length >= s.size()) {
            return {kReplacement, length, false};
        }
        const auto byte = static_cast<unsigned char>(s[pos + length]);
        if (byte < low || byte > high) {
            return {kReplacement, length, false};
        }
        value = (value << 6) | (byte & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    return {value, length, true};
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

char32_t simple_lower(char32_t c) {
    const auto even_to_next = [c] { return c % 2 == 0 ? c + 1 : c; };
    const auto odd_to_next = [c] { return c % 2 == 1 ? c + 1 : c; };
    if (c < 0x80) {
        return ascii_lower(c);
    }
    if (c < 0x100) {
        // U+00D7 is the multiplication sign; U+00DF has no single-character capital.
        return c >= 0xC0 && c <= 0xDE && c != 0xD7 ? c + 0x20 : c;
    }
    if (c < 0x180) {
        // Latin Extended-A pairs capital and small letter, but the parity of the pairs flips
        // twice, and dotted capital I and Y with diaeresis map outside their pair.
        if (c == 0x130) {
            return U'i';
        }
        if (c == 0x178) {
            return 0xFF;
        }
        if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
            return even_to_next();
        }
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
            return odd_to_next();
        }
        return c;
    }
    if (c >= 0x370 && c < 0x400) {
        if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) {
            return c + 0x20;
        }
        if (c == 0x370 || c == 0x372 || c == 0x376 || c == 0x3FA || (c >= 0x3D8 && c <= 0x3EF)) {
            return even_to_next();
        }
        if (c >= 0x388 && c <= 0x38A) {
            return c + 0x25;
        }
        if (c == 0x38E || c == 0x38F) {
            return c + 0x3F;
        }
        if (c >= 0x3FD) {
            return c - 0x82;
        }
        switch (c) {
            case 0x37F:
                return 0x3F3;
            case 0x386:
                return 0x3AC;
            case 0x38C:
                return 0x3CC;
            case 0x3CF:
                return 0x3D7;
            case 0x3F4:
                return 0x3B8;
            case 0x3F7:
                return 0x3F8;
            case 0x3F9:
                return 0x3F2;
            default:
                return c;
        }
    }
    if (c >= 0x400 && c < 0x500) {
        if (c < 0x410) {
            return c + 0x50;
        }
        if (c < 0x430) {
            return c + 0x20;
        }
        if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || c >= 0x4D0) {
            return even_to_next();
        }
        if (c == 0x4C0) {
            return 0x4CF;
        }
        if (c >= 0x4C1 && c <= 0x4CE) {
            return odd_to_next();
        }
        return c;
    }
    return c;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for_each_scalar(bytes, [&](char32_t c) { append_utf8(out, c); });
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Decoded d = decode_utf8_at(bytes, pos);
        if (!d.ok) {
            return false;
        }
        pos += d.length;
    }
    return true;
}

bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view utf8) {
    std::size_t begin = 0;
    while (begin < utf8.size()) {
        const Decoded d = decode_utf8_at(utf8, begin);
        if (!d.ok || !is_unicode_white_space(d.value)) {
            break;
        }
        begin += d.length;
    }
    std::size_t end = utf8.size();
    while (end > begin) {
        // Step back over at most three continuation bytes to the start of the last character,
        // then check that it decodes to exactly the bytes up to the end.
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 &&
               (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) {
            --start;
        }
        const Decoded d = decode_utf8_at(utf8, start);
        if (!d.ok || start + d.length != end || !is_unicode_white_space(d.value)) {
            break;
        }
        end = start;
    }
    return utf8.substr(begin, end - begin);
}

std::string replace_all(std::string_view text, std::string_view marker, std::string_view with) {
    if (marker.empty()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(marker); at != std::string_view::npos;
         at = text.find(marker, from)) {
        out.append(text.substr(from, at - from));
        out.append(with);
        from = at + marker.size();
    }
    out.append(text.substr(from));
    return out;
}

namespace {

std::string padded_digits(std::uint64_t value, int base, std::size_t width) {
    char digits[20];
    const char* end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    std::string text(length < width ? width - length : 0, '0');
    return text.append(digits, length);
}

}  // namespace

std::string hex_digits(std::uint64_t value, std::size_t width) { return padded_digits(value, 16, width); }

std::string decimal_digits(std::uint64_t value, std::size_t width) {
    return padded_digits(value, 10, width);
}

bool equals_ascii_case_insensitive(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

std::string to_lower_unicode(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for_each_scalar(utf8, [&](char32_t c) { append_utf8(out, simple_lower(c)); });
    return out;
}

std::string utf8_from_wide(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    if constexpr (sizeof(wchar_t) == 2) {
        for (std::size_t i = 0; i < wide.size(); ++i) {
            const auto unit = static_cast<std::uint16_t>(wide[i]);
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size()) {
                const auto next = static_cast<std::uint16_t>(wide[i + 1]);
                if (next >= 0xDC00 && next <= 0xDFFF) {
                    append_utf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) +
                                         (char32_t{next} - 0xDC00));
                    ++i;
                    continue;
                }
            }
            append_utf8(out, is_surrogate(unit) ? kReplacement : char32_t{unit});
        }
    } else {
        for (const wchar_t unit : wide) {
            // wchar_t is signed on Linux; a negative unit turns into a value above U+10FFFF.
            const auto value = static_cast<std::uint32_t>(unit);
            append_utf8(out,
                        is_surrogate(value) || value > 0x10FFFF ? kReplacement : char32_t{value});
        }
    }
    return out;
}

std::wstring wide_from_utf8(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    for_each_scalar(utf8, [&](char32_t c) {
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0x10000) {
                const char32_t offset = c - 0x10000;
                out.push_back(static_cast<wchar_t>(0xD800 + (offset >> 10)));
                out.push_back(static_cast<wchar_t>(0xDC00 + (offset & 0x3FF)));
                return;
            }
        }
        out.push_back(static_cast<wchar_t>(c));
    });
    return out;
}

}  // namespace tessarine

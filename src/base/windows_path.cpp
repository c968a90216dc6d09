#include "base/windows_path.h"

#include <algorithm>
#include <type_traits>

#include "base/text.h"

namespace tessarine {

namespace {

// Windows paths are UTF-16; native paths elsewhere are bytes, UTF-8 by convention.
[[maybe_unused]] std::string text_of(std::wstring_view native) { return utf8_from_wide(native); }
[[maybe_unused]] std::string text_of(std::string_view native) { return utf8_lossy(native); }

[[maybe_unused]] std::wstring wide_of(std::wstring_view native) { return std::wstring(native); }
[[maybe_unused]] std::wstring wide_of(std::string_view native) {
    return wide_from_utf8(utf8_lossy(native));
}

template <typename Char>
std::basic_string<Char> native_of(std::string_view utf8) {
    if constexpr (std::is_same_v<Char, wchar_t>) {
        return wide_from_utf8(utf8);
    } else {
        return std::string(utf8);
    }
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool is_drive_letter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// Folds each UTF-16 unit on its own: every letter the mapping knows lies in the Basic Multilingual
// Plane, and a surrogate, paired or not, stays as it is.
std::wstring fold(std::wstring_view text, LetterCase letters) {
    std::wstring out(text);
    if (letters == LetterCase::ignore) {
        for (wchar_t& c : out) {
            auto unit = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(c));
            if (unit < 0xD800 || (unit > 0xDFFF && unit < 0x10000)) {
                c = static_cast<wchar_t>(simple_lower(unit));
            }
        }
    }
    return out;
}

// The separated pieces of `text`, skipping empty ones.
std::vector<std::wstring_view> split(std::wstring_view text) {
    std::vector<std::wstring_view> pieces;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_separator(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !is_separator(text[i])) ++i;
        if (i > start) pieces.push_back(text.substr(start, i - start));
    }
    return pieces;
}

// Takes a "\\?\" or "\\.\" prefix off; gives whether a "UNC\" followed it, which is taken off too.
bool strip_verbatim_prefix(std::wstring_view& text) {
    if (text.size() < 4 || !is_separator(text[0]) || !is_separator(text[1]) ||
        (text[2] != L'?' && text[2] != L'.') || !is_separator(text[3])) {
        return false;
    }
    text.remove_prefix(4);
    if (text.size() >= 4 && fold(text.substr(0, 3), LetterCase::ignore) == L"unc" &&
        is_separator(text[3])) {
        text.remove_prefix(3);
        return true;
    }
    return false;
}

}  // namespace

std::string path_text(const std::filesystem::path& path) { return text_of(path.native()); }

std::filesystem::path path_from_text(std::string_view utf8) {
    return std::filesystem::path(native_of<std::filesystem::path::value_type>(utf8));
}

std::wstring windows_text(const std::filesystem::path& path) { return wide_of(path.native()); }

WindowsPath parse_windows_path(std::wstring_view text, LetterCase letters) {
    WindowsPath path;
    const bool unc = strip_verbatim_prefix(text);
    std::vector<std::wstring_view> pieces;
    if (unc || (text.size() >= 2 && is_separator(text[0]) && is_separator(text[1]))) {
        path.root = PathRoot::network;
        pieces = split(text);
        path.volume = L"\\";
        for (std::size_t i = 0; i < 2 && !pieces.empty(); ++i) {
            path.volume += L"\\" + fold(pieces.front(), letters);
            pieces.erase(pieces.begin());
        }
    } else if (text.size() >= 2 && text[1] == L':' && is_drive_letter(text[0])) {
        path.volume = fold(text.substr(0, 2), LetterCase::ignore);
        text.remove_prefix(2);
        path.root =
            !text.empty() && is_separator(text[0]) ? PathRoot::drive : PathRoot::drive_relative;
        pieces = split(text);
    } else {
        path.root =
            !text.empty() && is_separator(text[0]) ? PathRoot::current_drive : PathRoot::relative;
        pieces = split(text);
    }

    const bool rooted = path.root != PathRoot::relative;
    for (std::wstring_view piece : pieces) {
        if (piece == L".") continue;
        if (piece == L"..") {
            if (!path.names.empty() && path.names.back() != L"..") {
                path.names.pop_back();
            } else if (!rooted) {
                path.names.emplace_back(L"..");
            }
            continue;
        }
        std::wstring_view trimmed = piece;
        while (!trimmed.empty() && (trimmed.back() == L'.' || trimmed.back() == L' ')) {
            trimmed.remove_suffix(1);
        }
        path.names.push_back(fold(trimmed.empty() ? piece : trimmed, letters));
    }
    return path;
}

bool same_windows_path(std::wstring_view a, std::wstring_view b, LetterCase letters) {
    return parse_windows_path(a, letters) == parse_windows_path(b, letters);
}

bool windows_path_within(std::wstring_view inner, std::wstring_view outer, LetterCase letters) {
    const WindowsPath in = parse_windows_path(inner, letters);
    const WindowsPath out = parse_windows_path(outer, letters);
    return in.root == out.root && in.volume == out.volume && in.names.size() >= out.names.size() &&
           std::equal(out.names.begin(), out.names.end(), in.names.begin());
}

bool is_full_windows_path(std::wstring_view text) {
    const bool unc = strip_verbatim_prefix(text);
    if (unc || (text.size() >= 2 && is_separator(text[0]) && is_separator(text[1]))) {
        return split(text).size() >= 2;
    }
    return text.size() >= 3 && is_drive_letter(text[0]) && text[1] == L':' && is_separator(text[2]);
}

}  // namespace tessarine

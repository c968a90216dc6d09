#include "storage/path_text.h"

#include <vector>

#include "storage/text.h"

namespace tessarine {

namespace {

// Windows paths are UTF-16; native paths elsewhere are bytes, UTF-8 by convention.
[[maybe_unused]] std::string text_of(std::wstring_view native) { return utf8_from_wide(native); }
[[maybe_unused]] std::string text_of(std::string_view native) { return utf8_lossy(native); }

template <typename Char>
std::basic_string<Char> native_of(std::string_view utf8) {
    if constexpr (std::is_same_v<Char, wchar_t>) {
        return wide_from_utf8(utf8);
    } else {
        return std::string(utf8);
    }
}

}  // namespace

std::string path_text(const std::filesystem::path& path) { return text_of(path.native()); }

std::filesystem::path path_from_text(std::string_view utf8) {
    return std::filesystem::path(native_of<std::filesystem::path::value_type>(utf8));
}

}  // namespace tessarine

namespace tessarine {
namespace {

std::vector<std::wstring_view> windows_components(std::wstring_view path) {
    auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    std::vector<std::wstring_view> parts;
    // The root comes first: a drive ("C:", rooted when a separator follows, else drive-relative
    // as in "C:a"), a network path's two leading separators, or one leading separator.
    if (path.size() >= 2 && path[1] == L':') {
        parts.push_back(path.substr(0, 2));
        path.remove_prefix(2);
    }
    if (parts.empty() && path.size() >= 2 && separator(path[0]) && separator(path[1])) {
        parts.push_back(L"\\\\");
    } else if (!path.empty() && separator(path[0])) {
        parts.push_back(L"\\");
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || separator(path[i])) {
            std::wstring_view part = path.substr(start, i - start);
            if (!part.empty() && !(part == L"." && !parts.empty())) parts.push_back(part);
            start = i + 1;
        }
    }
    return parts;
}

bool same_drive(std::wstring_view a, std::wstring_view b) {
    auto upper = [](wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c; };
    return a.size() == 2 && b.size() == 2 && a[1] == L':' && b[1] == L':' &&
           upper(a[0]) == upper(b[0]);
}

}  // namespace

bool same_windows_path(std::wstring_view a, std::wstring_view b) {
    auto left = windows_components(a);
    auto right = windows_components(b);
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i] == right[i]) continue;
        if (i == 0 && same_drive(left[i], right[i])) continue;
        return false;
    }
    return true;
}

}  // namespace tessarine

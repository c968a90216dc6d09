#include "base/path.h"

#include <algorithm>

#include "base/text.h"

namespace tessarine {
namespace {

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool is_bare_drive(std::wstring_view text) { return text.size() == 2 && text[1] == L':'; }

// The length of the root: a drive ("C:") or a server ("\\server") with the separators after it, or
// the separators that begin the path.
std::size_t root_size(std::wstring_view text) {
    std::size_t i = 0;
    if (text.size() >= 2 && text[1] == L':') {
        i = 2;
    } else if (text.size() >= 3 && is_separator(text[0]) && is_separator(text[1]) &&
               !is_separator(text[2])) {
        i = 2;
        while (i < text.size() && !is_separator(text[i])) ++i;
    }
    while (i < text.size() && is_separator(text[i])) ++i;
    return i;
}

}  // namespace

Path Path::from_text(std::string_view utf8) { return Path(wide_from_utf8(utf8)); }

std::string Path::text() const { return utf8_from_wide(native_); }

std::wstring_view Path::name() const {
    const std::wstring_view text = native_;
    const std::size_t root = root_size(text);
    std::size_t start = text.size();
    while (start > root && !is_separator(text[start - 1])) --start;
    return text.substr(start);
}

Path Path::parent() const {
    const std::wstring_view text = native_;
    const std::size_t root = root_size(text);
    if (text.size() <= root) return *this;
    std::size_t end = text.size() - name().size();
    while (end > root && is_separator(text[end - 1])) --end;
    return Path(text.substr(0, end));
}

Path& Path::operator/=(std::wstring_view name) {
    if (!native_.empty() && !is_separator(native_.back()) && !is_bare_drive(native_)) {
        native_ += kSeparator;
    }
    native_ += name;
    return *this;
}

}  // namespace tessarine

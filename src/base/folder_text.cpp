#include "base/folder_text.h"

namespace tessarine {
namespace {

bool separator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool expands_after_percent(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
           c == L'*' || c == L'~';
}

}  // namespace

FolderTextFault folder_text_fault(std::wstring_view text, FolderUse use) {
    for (std::wstring_view prefix : {L"\\\\?\\", L"\\\\.\\"}) {
        if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
    }
    for (wchar_t c : text) {
        if (c < 0x20 || std::wstring_view(L"\"<>|*").contains(c)) {
            return FolderTextFault::impossible_character;
        }
    }
    // Each name's last character, the one before a separator or the end; empty names (a doubled
    // or trailing separator) are no names.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool last = i + 1 == text.size() || separator(text[i + 1]);
        if (last && !separator(text[i]) && (text[i] == L'.' || text[i] == L' ')) {
            return FolderTextFault::trailing_dot_or_space;
        }
    }
    if (use == FolderUse::install) {
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] == L'%' && expands_after_percent(text[i + 1])) {
                return FolderTextFault::shell_expansion;
            }
        }
    }
    return FolderTextFault::none;
}

}  // namespace tessarine

#include "page/page_lock_name.h"

#include <cstdint>

#include "base/product.h"
#include "base/text.h"
#include "base/windows_path.h"

namespace tessarine {
namespace {

// The folder as the Windows path parser reads it, written back with one backslash between its
// parts: "C:/Users//Ann\" gives "c:\Users\Ann".
std::wstring folder_text(std::wstring_view folder) {
    const WindowsPath parsed = parse_windows_path(Path(folder), LetterCase::exact);
    std::wstring text = parsed.volume;
    bool separated = parsed.root != PathRoot::relative && parsed.root != PathRoot::drive_relative;
    for (const std::wstring& name : parsed.names) {
        if (separated) text += L'\\';
        text += name;
        separated = true;
    }
    return text;
}

// "Local\\", the lock's own name, a hyphen and the folder's hash.
std::wstring user_lock_name(std::wstring_view lock, std::wstring_view localappdata) {
    // 64-bit FNV-1a over the UTF-16 code units, low byte first.
    std::uint64_t hash = 0xcbf29ce484222325;
    auto mix = [&](unsigned byte) {
        hash ^= byte;
        hash *= 0x100000001b3;
    };
    for (wchar_t unit : folder_text(localappdata)) {
        unit = ascii_lower(unit);
        mix(static_cast<unsigned>(unit) & 0xFF);
        mix((static_cast<unsigned>(unit) >> 8) & 0xFF);
    }
    return L"Local\\" + std::wstring(lock) + L"-" + wide_from_utf8(hex_digits(hash, 16));
}

}  // namespace

std::wstring page_lock_name(std::wstring_view localappdata) {
    return user_lock_name(product::kPageLock.wtext(), localappdata);
}

std::wstring install_lock_name(std::wstring_view localappdata) {
    return user_lock_name(product::kInstallLock.wtext(), localappdata);
}

}  // namespace tessarine

#include "host/page_lock.h"

#include <cstdint>

#include "base/product.h"
#include "base/text.h"

namespace tessarine::host {

std::wstring page_lock_name(std::wstring_view localappdata) {
    while (!localappdata.empty() && (localappdata.back() == L'\\' || localappdata.back() == L'/')) {
        localappdata.remove_suffix(1);
    }
    // 64-bit FNV-1a over the UTF-16 code units, low byte first.
    std::uint64_t hash = 0xcbf29ce484222325;
    auto mix = [&](unsigned byte) {
        hash ^= byte;
        hash *= 0x100000001b3;
    };
    for (wchar_t unit : localappdata) {
        if (unit >= L'A' && unit <= L'Z') unit = static_cast<wchar_t>(unit - L'A' + L'a');
        if (unit == L'/') unit = L'\\';
        mix(static_cast<unsigned>(unit) & 0xFF);
        mix((static_cast<unsigned>(unit) >> 8) & 0xFF);
    }
    return L"Local\\" + std::wstring(product::kPageLock.wtext()) + L"-" +
           wide_from_utf8(hex_digits(hash, 16));
}

}  // namespace tessarine::host

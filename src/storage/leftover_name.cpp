#include "storage/leftover_name.h"

#include "base/product.h"
#include "base/text.h"

namespace tessarine {

namespace {

constexpr std::size_t kDigits = 16;

bool is_hex_digit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'); }

}  // namespace

std::wstring leftover_name(std::wstring_view product_file, std::uint64_t token) {
    std::wstring name(product_file);
    name += L'.';
    for (char digit : hex_digits(token, kDigits)) name += static_cast<wchar_t>(digit);
    name += L'.';
    name += product::kLeftoverExtension.wtext();
    return name;
}

bool is_leftover_name(std::wstring_view name) {
    constexpr std::wstring_view ending = product::kLeftoverExtension.wtext();
    for (std::wstring_view file : {product::kProgramFile.wtext(), product::kIconFile.wtext(),
                                   product::kLoaderFile.wtext()}) {
        if (name.size() != file.size() + 1 + kDigits + 1 + ending.size()) continue;
        if (!name.starts_with(file)) continue;
        std::wstring_view rest = name.substr(file.size());
        if (rest[0] != L'.' || rest[1 + kDigits] != L'.') continue;
        std::wstring_view digits = rest.substr(1, kDigits);
        bool hex = true;
        for (wchar_t c : digits) hex = hex && is_hex_digit(c);
        if (hex && rest.substr(2 + kDigits) == ending) return true;
    }
    return false;
}

}  // namespace tessarine

#include "base/product_stamp.h"

#include <cstdint>

#include "base/product.h"

namespace tessarine {
namespace {

constexpr std::size_t kVersionRoom = 32;

// The number at the start of `text`, and the rest after its dot.
std::uint64_t next_number(std::string_view& text) {
    std::uint64_t number = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != '.'; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            number = 0;
            i = text.find('.', i);
            if (i == std::string_view::npos) i = text.size();
            break;
        }
        number = number * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    text.remove_prefix(i < text.size() ? i + 1 : text.size());
    return number;
}

}  // namespace

std::optional<std::string> product_version_in(std::string_view bytes) {
    // The mark with its NUL, from the program's own stamp, so that it is spelt once.
    const std::string_view mark(product::kStamp.mark, sizeof product::kStamp.mark);
    for (std::size_t at = bytes.find(mark); at != std::string_view::npos;
         at = bytes.find(mark, at + 1)) {
        std::string_view rest = bytes.substr(at + mark.size());
        const std::size_t end = rest.substr(0, kVersionRoom).find('\0');
        if (end == 0 || end == std::string_view::npos) continue;
        const std::string_view version = rest.substr(0, end);
        if (version.find_first_not_of("0123456789.") != std::string_view::npos) continue;
        return std::string(version);
    }
    return std::nullopt;
}

int compare_versions(std::string_view a, std::string_view b) {
    while (!a.empty() || !b.empty()) {
        std::uint64_t x = next_number(a);
        std::uint64_t y = next_number(b);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace tessarine

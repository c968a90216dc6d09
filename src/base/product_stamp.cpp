#include "base/product_stamp.h"

#include <cstdint>

#include "base/product.h"

namespace tessarine {
namespace {

constexpr std::size_t kVersionRoom = 32;

// The next part of a dotted version as a number, taken off the front of `text`.
std::uint64_t next_part(std::string_view& text) {
    std::uint64_t number = 0;
    while (!text.empty() && text.front() != '.') {
        number = number * 10 + static_cast<std::uint64_t>(text.front() - '0');
        text.remove_prefix(1);
    }
    if (!text.empty()) text.remove_prefix(1);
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

std::strong_ordering compare_versions(std::string_view a, std::string_view b) {
    while (!a.empty() || !b.empty()) {
        if (auto order = next_part(a) <=> next_part(b); order != 0) return order;
    }
    return std::strong_ordering::equal;
}

}  // namespace tessarine

#include "base/log_line.h"

#include "base/text.h"

namespace tessarine {
namespace {

void append_field(std::string& out, std::string_view field) {
    for (char c : field) {
        const auto byte = static_cast<unsigned char>(c);
        out.push_back(byte < 0x20 || byte == 0x7F ? ' ' : c);
    }
}

}  // namespace

std::string log_timestamp(const LocalTime& at) {
    // Built from digits, not with snprintf: that would bring the C library's whole formatter
    // into the executable for one line.
    const auto field = [](int value, std::size_t width) {
        return decimal_digits(static_cast<std::uint64_t>(value < 0 ? 0 : value), width);
    };
    return field(at.year, 4) + '-' + field(at.month, 2) + '-' + field(at.day, 2) + ' ' +
           field(at.hour, 2) + ':' + field(at.minute, 2) + ':' + field(at.second, 2) + '.' +
           field(at.millisecond, 3);
}

std::string log_line(const LocalTime& at, std::string_view step, std::string_view outcome,
                     std::string_view detail) {
    std::string line = log_timestamp(at);
    line.push_back('\t');
    append_field(line, step);
    line.push_back('\t');
    append_field(line, outcome);
    if (!detail.empty()) {
        line.push_back('\t');
        append_field(line, detail);
    }
    line.append("\r\n");
    return line;
}

}  // namespace tessarine

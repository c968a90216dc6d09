#include "base/log_line.h"

#include <cstdio>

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
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", at.year, at.month,
                  at.day, at.hour, at.minute, at.second, at.millisecond);
    return text;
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

// One line of the step log that --log asks for: the local time to the millisecond, the step, its
// outcome and, on failure, the system's words, separated by tabs and ended by CR LF.
#pragma once

#include <string>
#include <string_view>

namespace tessarine {

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// "YYYY-MM-DD HH:MM:SS.mmm", each field zero-padded to its width.
std::string log_timestamp(const LocalTime& at);

// The whole line: the timestamp, the step and the outcome, then `detail` when it is not empty, one
// tab between fields, "\r\n" at the end. A tab, line break or other control character inside a
// field becomes a space, so that every step stays one line with the same fields.
std::string log_line(const LocalTime& at, std::string_view step, std::string_view outcome,
                     std::string_view detail = {});

}  // namespace tessarine

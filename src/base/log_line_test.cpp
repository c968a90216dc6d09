#include "base/log_line.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

TEST(LogLine, TimestampPadsEveryField) {
    EXPECT_EQ(log_timestamp({2027, 1, 2, 3, 4, 5, 6}), "2027-01-02 03:04:05.006");
    EXPECT_EQ(log_timestamp({2026, 12, 31, 23, 59, 59, 999}), "2026-12-31 23:59:59.999");
}

TEST(LogLine, FieldsAreTabSeparatedAndStayOnOneLine) {
    const LocalTime at{2026, 12, 31, 11, 45, 2, 117};
    EXPECT_EQ(log_line(at, "copy C:\\A\\Tessarine.exe", "ok"),
              "2026-12-31 11:45:02.117\tcopy C:\\A\\Tessarine.exe\tok\r\n");
    EXPECT_EQ(log_line(at, "write C:\\A\\x.dll", "failed", "CreateFileW: denied (os error 5)"),
              "2026-12-31 11:45:02.117\twrite C:\\A\\x.dll\tfailed\tCreateFileW: denied (os error "
              "5)\r\n");
    // The system's words end in a line break on some systems; a step text never breaks a line.
    EXPECT_EQ(log_line(at, "a\tb\r\nc\x7f", "ok", "gone\r\n"),
              "2026-12-31 11:45:02.117\ta b  c \tok\tgone  \r\n");
    EXPECT_EQ(log_line(at, "r\xC3\xA9sum\xC3\xA9", "ok"),
              "2026-12-31 11:45:02.117\tr\xC3\xA9sum\xC3\xA9\tok\r\n");
}

}  // namespace
}  // namespace tessarine

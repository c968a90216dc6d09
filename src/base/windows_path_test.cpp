#include "base/windows_path.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"

namespace tessarine {
namespace {

TEST(SameWindowsPath, ComparesComponentByComponent) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    };
    const Case cases[] = {
        {LR"(C:\Users\u\Tessarine.exe)", LR"(C:\Users\u\Tessarine.exe)", true},
        // Only a drive letter compares without regard to case.
        {LR"(C:\Users\u)", LR"(c:\Users\u)", true},
        {LR"(C:\Users\u)", LR"(C:\users\u)", false},
        {LR"(C:\Users\u\Tessarine.exe)", LR"(C:\Users\u\tessarine.exe)", false},
        {LR"(C:\Zo)"
         L"\u00CB",
         LR"(C:\Zo)"
         L"\u00EB",
         false},
        {LR"(C:\a)", LR"(D:\a)", false},
        // Separators: either slash, repeated, or trailing.
        {LR"(C:\a\\b)", LR"(C:\a\b)", true},
        {LR"(C:\\\a\b\\)", LR"(C:\a\b)", true},
        {LR"(C:/a/b)", LR"(C:\a\b)", true},
        {LR"(C:\a/b\c)", LR"(c:/a\b/c)", true},
        {LR"(C:\a\b\)", LR"(C:\a\b)", true},
        {LR"(C:\a)", LR"(C:\a\b)", false},
        {LR"(C:\ab)", LR"(C:\a\b)", false},
        // Rooted, drive-rooted, drive-relative and relative paths are four different things.
        {LR"(C:\a)", LR"(C:a)", false},
        {LR"(C:\a)", LR"(\a)", false},
        {LR"(\a)", LR"(a)", false},
        {LR"(C:a)", LR"(a)", false},
        {LR"(C:a)", LR"(c:a)", true},
        {LR"(\a\b)", LR"(/a//b)", true},
        {LR"(a\b)", LR"(a/b)", true},
        {LR"(a\b)", LR"(A\b)", false},
        {LR"(C:\)", LR"(c:/)", true},
        {LR"(C:\)", LR"(C:)", false},
        {LR"(\\server\share\a)", LR"(\\server\share\a)", true},
        {LR"(//server/share/a)", LR"(\\server\share\a)", true},
        // A network path is not the same-named folder at the root of the current drive.
        {LR"(\\server\share\a)", LR"(\server\share\a)", false},
        {L"", L"", true},
        {L"", LR"(\)", false},
        {L"", L"a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8_from_wide(std::wstring(c.a) + L" vs " + c.b));
        EXPECT_EQ(same_windows_path(Path(c.a), Path(c.b), LetterCase::exact), c.same);
        EXPECT_EQ(same_windows_path(Path(c.b), Path(c.a), LetterCase::exact), c.same);
    }
}

TEST(PathText, RoundTripsUtf8) {
    const std::string text = "boards/Zo\xC3\xAB \xF0\x9F\x98\x80";
    EXPECT_EQ(Path::from_text(text).text(), text);
}

}  // namespace
}  // namespace tessarine

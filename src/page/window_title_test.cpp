#include "page/window_title.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "host/app_window.h"

namespace tessarine {
namespace {

struct TitleCase {
    std::string title;
    bool expected;
};

TEST(IsAppWindowTitle, AppliesTheRulesInOrder) {
    const std::vector<TitleCase> cases = {
        // The page address that Edge shows before the page's title has loaded.
        {"127.0.0.1:53412/", true},
        {"http://127.0.0.1:53412/api", true},
        {"127.0.0.2:53412/", false},
        // The page titles, and page name, dash, product name.
        {"Install Tessarine", true},
        {"Uninstall Tessarine", true},
        {"Board - Tessarine", true},
        {"Board \u2014 Tessarine", true},
        {" Tessarine", true},
        {"Board -Tessarine", false},
        {"My Tessarines", false},
        // The bare name in any letter case.
        {"Tessarine", true},
        {"tessarine", true},
        {"TESSARINE", true},
        {"tEsSaRiNe", true},
        {"TESSAR\u0130NE", false},
        {"Tessarin", false},
        // Prefix and suffix are case-sensitive.
        {"Tessarine Notes", true},
        {"Tessarines", true},
        {"tessarine Notes", false},
        {"Notes - tessarine", false},
        {"Tessarine ", true},
        // Code editors never count, whatever else the title holds; their names are
        // case-sensitive too.
        {"main - Tessarine - Visual Studio Code", false},
        {"Tessarine - Antigravity", false},
        {"VS Code - 127.0.0.1:5000", false},
        {"notes - Visual studio - Tessarine", true},
        {"", false},
        {"Notepad", false},
    };
    for (const TitleCase& c : cases) {
        EXPECT_EQ(is_app_window_title(c.title), c.expected) << '"' << c.title << '"';
    }
}

// The part of `title` that GetWindowTextW delivers into the watcher's title buffer: at most the
// first host::kTitleBufferUnits - 1 code units. The cut may leave half of a surrogate pair at the
// end; the lossy conversion to UTF-8 then turns it into U+FFFD, as it does for the real call.
std::wstring_view cut_window_title(std::wstring_view title) {
    return title.substr(0, std::min(title.size(), host::kTitleBufferUnits - 1));
}

// What the window watcher does with a title: cut it as the title buffer does, then test the
// lossy UTF-8 text.
bool title_matches(const std::wstring& title) {
    return is_app_window_title(utf8_from_wide(cut_window_title(title)));
}

TEST(CutWindowTitle, KeepsAtMostTheFirst511Units) {
    EXPECT_EQ(cut_window_title(L""), L"");
    EXPECT_EQ(cut_window_title(L"Install Tessarine"), L"Install Tessarine");
    const std::wstring full(host::kTitleBufferUnits - 1, L'x');
    EXPECT_EQ(cut_window_title(full), full);
    EXPECT_EQ(cut_window_title(full + L"yz"), full);

    // The suffix rule sees only what fits into the buffer.
    const std::wstring suffix = L" Tessarine";
    const std::wstring fits =
        std::wstring(host::kTitleBufferUnits - 1 - suffix.size(), L'x') + suffix;
    EXPECT_TRUE(title_matches(fits));
    EXPECT_FALSE(title_matches(L"x" + fits));
    EXPECT_FALSE(title_matches(std::wstring(600, L'x') + suffix));
}

TEST(CutWindowTitle, HalfASurrogatePairBecomesAReplacement) {
    if constexpr (sizeof(wchar_t) != 2) {
        GTEST_SKIP() << "wchar_t is not UTF-16 here";
    } else {
        std::wstring title(host::kTitleBufferUnits - 2, L'x');
        title += static_cast<wchar_t>(0xD83D);
        title += static_cast<wchar_t>(0xDE00);
        const std::string text = utf8_from_wide(cut_window_title(title));
        EXPECT_EQ(text, std::string(host::kTitleBufferUnits - 2, 'x') + "\xEF\xBF\xBD");
    }
}

}  // namespace
}  // namespace tessarine

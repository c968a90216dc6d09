#include "base/folder_text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"

namespace tessarine {
namespace {

using enum FolderTextFault;

TEST(FolderTextFault, RefusesWhatWindowsOrTheShellWouldChange) {
    struct Case {
        const char* text;
        FolderTextFault install;
        FolderTextFault boards;
    };
    const Case cases[] = {
        {R"(C:\Apps\Tessarine)", none, none},
        {R"(C:\Apps\Tessarine\)", none, none},
        {R"(C:\)", none, none},
        {R"(\\?\C:\Apps)", none, none},
        {R"(\\server\share\Apps)", none, none},
        {R"(D:\My.Apps\v1.2\T)", none, none},
        {R"(D:\ Lead\T)", none, none},
        {R"(D:\50% off)", none, none},
        {R"(D:\100%)", none, none},
        {R"(D:\a%.b)", none, none},
        // Windows drops a name's trailing dots and spaces: D:\T... is made as D:\T.
        {R"(D:\T...)", trailing_dot_or_space, trailing_dot_or_space},
        {R"(D:\T  )", trailing_dot_or_space, trailing_dot_or_space},
        {R"(D:\T. \x)", trailing_dot_or_space, trailing_dot_or_space},
        {R"(D:\Apps.\T)", trailing_dot_or_space, trailing_dot_or_space},
        {R"(D:/T./x)", trailing_dot_or_space, trailing_dot_or_space},
        {R"(D:\Apps\..\T)", trailing_dot_or_space, trailing_dot_or_space},
        {R"(D:\.\T)", trailing_dot_or_space, trailing_dot_or_space},
        // What the shell replaces in a command: arguments and variables.
        {R"(D:\%1\T)", shell_expansion, none},
        {R"(D:\a%%b)", shell_expansion, none},
        {R"(D:\a%~1)", shell_expansion, none},
        {R"(D:\%USERNAME%\T)", shell_expansion, none},
        {R"(D:\x%0)", shell_expansion, none},
        {R"(D:\A"B)", impossible_character, impossible_character},
        {"C:\\A\" --log C:\\x.log", impossible_character, impossible_character},
        {R"(D:\A|B)", impossible_character, impossible_character},
        {R"(D:\A<B>)", impossible_character, impossible_character},
        {R"(D:\A*)", impossible_character, impossible_character},
        {"D:\\A\tB", impossible_character, impossible_character},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::wstring text = wide_from_utf8(c.text);
        EXPECT_EQ(folder_text_fault(text, FolderUse::install), c.install);
        EXPECT_EQ(folder_text_fault(text, FolderUse::boards), c.boards);
    }
}

}  // namespace
}  // namespace tessarine

#include "uninstall/wipe_plan.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"

namespace tessarine {
namespace {

struct SharedCase {
    const wchar_t* boards;
    const wchar_t* home;
    bool shared;
};

void check(const SharedCase& c) {
    SCOPED_TRACE(utf8_from_wide(std::wstring(L"boards=") + c.boards + L" home=" + c.home));
    EXPECT_EQ(is_shared_boards_folder(c.boards, c.home), c.shared);
}

constexpr const wchar_t* kHome = LR"(C:\Users\u)";

TEST(IsSharedBoardsFolder, Roots) {
    const SharedCase cases[] = {
        {LR"(C:\)", kHome, true},
        {LR"(C:)", kHome, true},
        {LR"(c:/)", kHome, true},
        {LR"(D:\\)", kHome, true},
        {LR"(\)", kHome, true},
        {LR"(/)", kHome, true},
        {LR"(\\server\share)", kHome, true},
        {LR"(\\server\share\)", kHome, true},
        {LR"(//server/share)", kHome, true},
        {LR"(\\server)", kHome, true},
        {LR"(\\?\C:\)", kHome, true},
        {LR"(\\?\UNC\server\share)", kHome, true},
        {LR"(C:\..)", kHome, true},  // ".." never climbs above the root.
        {LR"(D:\Boards\..)", kHome, true},
        // Roots count also without a home folder.
        {LR"(C:\)", L"", true},
        {LR"(\\server\share)", L"", true},
        // A share's subfolder is not a root.
        {LR"(\\server\share\Boards)", kHome, false},
        {LR"(\\?\UNC\server\share\Boards)", kHome, false},
    };
    for (const SharedCase& c : cases) check(c);
}

TEST(IsSharedBoardsFolder, HomeItsLibrariesAndAncestors) {
    const SharedCase cases[] = {
        {LR"(C:\Users\u)", kHome, true},
        {LR"(C:\Users)", kHome, true},
        {LR"(C:\Users\u\Desktop)", kHome, true},
        {LR"(C:\Users\u\Documents)", kHome, true},
        {LR"(C:\Users\u\Downloads)", kHome, true},
        {LR"(C:\Users\u\Music)", kHome, true},
        {LR"(C:\Users\u\Pictures)", kHome, true},
        {LR"(C:\Users\u\Videos)", kHome, true},
        // Spelling differences Windows ignores.
        {LR"(c:\users\U\DOCUMENTS)", kHome, true},
        {LR"(C:/Users/u/Documents/)", kHome, true},
        {LR"(C:\\Users\\\u\\Documents\\)", kHome, true},
        {LR"(C:\Users\u\.\Documents)", kHome, true},
        {LR"(C:\Users\u\Documents\Tessarine\..)", kHome, true},
        {LR"(C:\Users\u\Documents.)", kHome, true},
        {LR"(C:\Users\u\Documents. .)", kHome, true},
        {LR"(\\?\C:\Users\u\Documents)", kHome, true},
        {LR"(C:\Users\u)", LR"(c:/users/u/)", true},
        {LR"(\Users\u\Music)", kHome, true},  // Rooted on the current drive.
        // Non-ASCII names compare without case too.
        {L"C:\\Users\\\u00c9MILE\\DOCUMENTS", L"C:\\Users\\\u00e9mile", true},
        {L"C:\\\u0414\u041e\u041a", L"C:\\\u0434\u043e\u043a\\u", true},
        // UNC homes.
        {LR"(\\srv\home\u\Pictures)", LR"(\\SRV\Home\u)", true},
        {LR"(\\srv\home)", LR"(\\srv\home\u)", true},
    };
    for (const SharedCase& c : cases) check(c);
}

TEST(IsSharedBoardsFolder, OtherFoldersAreNotShared) {
    const SharedCase cases[] = {
        {LR"(C:\Users\u\Documents\Tessarine)", kHome, false},
        {LR"(D:\Boards)", kHome, false},
        {LR"(C:\Users\u\OneDrive)", kHome, false},
        {LR"(C:\Users\u\Documents2)", kHome, false},
        {LR"(C:\Users\u\Desktop\Tessarine)", kHome, false},
        {LR"(C:\Users\u\AppData)", kHome, false},
        {LR"(C:\Users\uu)", kHome, false},
        {LR"(C:\Users\v)", kHome, false},
        {LR"(C:\Users\v\Documents)", kHome, false},
        {LR"(C:\Documents)", kHome, false},  // Library names count only inside the home folder.
        {LR"(D:\Users\u)", kHome, false},    // Another drive.
        {LR"(\\other\share\u)", LR"(\\srv\share\u)", false},
        {LR"(C:\Users\u\Documents...x)", kHome, false},
        // Without a home folder only roots are shared.
        {LR"(C:\Users\u)", L"", false},
        {LR"(C:\Users\u\Documents)", L"", false},
    };
    for (const SharedCase& c : cases) check(c);
}

TEST(IsSharedBoardsFolder, RelativePathsAreComparedAsGiven) {
    const SharedCase cases[] = {
        // A relative path is not resolved against the working directory.
        {LR"(Users\u)", kHome, false},
        {LR"(Documents)", kHome, false},
        {LR"(..)", kHome, false},
        {LR"(..\..)", kHome, false},
        {LR"(Boards)", L"", false},
        // Compared with a relative home, it is compared part by part.
        {LR"(home)", LR"(home\u)", true},
        {LR"(home\u\Videos)", LR"(home\u)", true},
        {LR"(home\v)", LR"(home\u)", false},
        {LR"(..\x)", LR"(..\x\u)", true},
        // Naming the working directory itself is shared.
        {L"", kHome, true},
        {L".", kHome, true},
        {LR"(a\..)", L"", true},
    };
    for (const SharedCase& c : cases) check(c);
}

}  // namespace
}  // namespace tessarine

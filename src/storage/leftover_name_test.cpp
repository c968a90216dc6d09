#include "storage/leftover_name.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace tessarine {
namespace {

TEST(LeftoverName, IsTheFileNameATokenAndTheEnding) {
    EXPECT_EQ(leftover_name(L"Tessarine.exe", 0x0123456789abcdefu),
              L"Tessarine.exe.0123456789abcdef.tessarine-old");
    EXPECT_EQ(leftover_name(L"WebView2Loader.dll", 0),
              L"WebView2Loader.dll.0000000000000000.tessarine-old");
    for (const wchar_t* file : {L"Tessarine.exe", L"Tessarine.ico", L"WebView2Loader.dll"}) {
        EXPECT_TRUE(is_leftover_name(leftover_name(file, 0xfedcba9876543210u)))
            << utf8_from_wide(file);
    }
}

TEST(LeftoverName, NothingOfTheUsersMatches) {
    // Names a user could have, each one step away from a leftover's.
    const char* const others[] = {
        "Tessarine.exe",
        "Tessarine.exe.tessarine-old",
        "Tessarine.exe.0123456789abcde.tessarine-old",    // 15 digits
        "Tessarine.exe.0123456789abcdef0.tessarine-old",  // 17 digits
        "Tessarine.exe.0123456789abcdeg.tessarine-old",   // not a hex digit
        "Tessarine.exe.0123456789ABCDEF.tessarine-old",   // not as written
        "Tessarine.exe.0123456789abcdef.tessarine-old.txt",
        "Tessarine.exe.0123456789abcdef.tessarine-ol",
        "Tessarine.exe.0123456789abcdef.Tessarine-old",
        "Tessarine.exe-0123456789abcdef.tessarine-old",
        "Tessarine.exe.0123456789abcdef-tessarine-old",
        "tessarine.exe.0123456789abcdef.tessarine-old",
        "notes.txt.0123456789abcdef.tessarine-old",
        "Tessarine.lnk.0123456789abcdef.tessarine-old",
        " Tessarine.ico.0123456789abcdef.tessarine-old",
        "My Tessarine.exe.0123456789abcdef.tessarine-old",
        "WebView2Loader.dll.0123456789abcdef.tessarine-old ",
        "",
    };
    for (const char* name : others) {
        EXPECT_FALSE(is_leftover_name(wide_from_utf8(name))) << name;
    }
}

}  // namespace
}  // namespace tessarine

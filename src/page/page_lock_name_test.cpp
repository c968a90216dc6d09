#include "page/page_lock_name.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"

namespace tessarine {
namespace {

TEST(PageLockName, IsOnePerFolderAsWindowsNamesIt) {
    const std::wstring base = page_lock_name(L"C:\\Users\\Ann\\AppData\\Local");
    const std::wstring prefix = L"Local\\TessarineSetupPage-";
    ASSERT_EQ(base.size(), prefix.size() + 16) << utf8_from_wide(base);
    EXPECT_TRUE(base.starts_with(prefix));
    EXPECT_EQ(base.substr(prefix.size()).find_first_not_of(L"0123456789abcdef"),
              std::wstring::npos);

    // The same folder, written another way.
    for (const wchar_t* same :
         {L"c:\\users\\ann\\appdata\\local", L"C:\\USERS\\ANN\\APPDATA\\LOCAL",
          L"C:\\Users\\Ann\\AppData\\Local\\", L"C:/Users/Ann/AppData/Local//",
          L"C:\\Users\\Ann\\.\\AppData\\Local", L"\\\\?\\C:\\Users\\Ann\\AppData\\Local"}) {
        EXPECT_EQ(page_lock_name(same), base) << utf8_from_wide(same);
    }
    // Other folders: another user, a test profile, a letter beyond ASCII in another case, none.
    for (const wchar_t* other :
         {L"C:\\Users\\Bob\\AppData\\Local", L"C:\\Users\\Ann\\AppData\\Local2",
          L"Z:\\tmp\\sandbox-1\\Local", L"C:\\Users\\\u00c5sa\\AppData\\Local", L""}) {
        EXPECT_NE(page_lock_name(other), base) << utf8_from_wide(other);
    }
    EXPECT_NE(page_lock_name(L"C:\\Users\\\u00c5sa"), page_lock_name(L"C:\\Users\\\u00e5sa"));
    EXPECT_NE(page_lock_name(L"Z:\\tmp\\sandbox-1\\Local"),
              page_lock_name(L"Z:\\tmp\\sandbox-2\\Local"));
    // The install lock is another mutex, named for the same folder the same way.
    EXPECT_EQ(install_lock_name(L"c:/users/ann/appdata/local/"),
              L"Local\\TessarineInstall-" + base.substr(prefix.size()));
}

// Every version of the program finds an open page by this name, so it never changes: a build that
// spelt it otherwise would open a second page beside an older one's, and never take it over.
TEST(PageLockName, IsPinnedAcrossVersions) {
    EXPECT_EQ(page_lock_name(L"C:\\Users\\Ann\\AppData\\Local"),
              L"Local\\TessarineSetupPage-50569ee767d03d83");
}

}  // namespace
}  // namespace tessarine

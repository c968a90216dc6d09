// Reading HKEY_CURRENT_USER for real, under a key of this test's own.

#include <gtest/gtest.h>

#include <string>

#include "host/registry.h"
#include "host/system_machine.h"
#include "support/registry_contract.h"
#include "host/windows.h"

namespace tessarine::host {
namespace {

class UserRegistry : public testing::Test {
protected:
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }

    void set_string(const wchar_t* name, const std::wstring& value) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name, REG_SZ, value.c_str(),
                                  static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    const std::wstring key_ =
        L"Software\\TessarineRegistryTest" + std::to_wstring(GetCurrentProcessId());
};

TEST_F(UserRegistry, ReadsStringsOfAnyLengthAndTheDefaultValue) {
    const std::wstring long_value(5000, L'\u00e9');  // beyond the first buffer
    set_string(L"InstallLocation", L"C:\\Apps\\Tessarine");
    set_string(L"Long", long_value);
    set_string(nullptr, L"the default");
    set_string(L"Empty", L"");
    EXPECT_EQ(user_registry_string(key_, L"InstallLocation"), L"C:\\Apps\\Tessarine");
    EXPECT_EQ(user_registry_string(key_, L"Long"), long_value);
    EXPECT_EQ(user_registry_string(key_, L""), L"the default");
    EXPECT_EQ(user_registry_string(key_, L"Empty"), L"");
}

TEST_F(UserRegistry, AMissingKeyOrValueOrANumberIsAnErrorWithItsCode) {
    set_string(L"Name", L"x");
    const DWORD number = 1;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), L"Number", REG_DWORD, &number,
                              sizeof number),
              ERROR_SUCCESS);
    struct Case {
        std::wstring key, name;
        std::uint32_t code;
    };
    const Case cases[] = {
        {key_ + L"\\Missing", L"Name", ERROR_FILE_NOT_FOUND},
        {key_, L"Missing", ERROR_FILE_NOT_FOUND},
        {key_, L"Number", ERROR_UNSUPPORTED_TYPE},
    };
    for (const Case& c : cases) {
        Result<std::wstring> read = user_registry_string(c.key, c.name);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().operation, "RegGetValueW");
        EXPECT_EQ(read.error().code, c.code);
    }
}

TEST_F(UserRegistry, TheSystemsRegistryKeepsTheContract) {
    SystemRegistry registry;
    test::check_registry_contract(registry, key_);
}

}  // namespace
}  // namespace tessarine::host

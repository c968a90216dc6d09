// What every host::Registry promises (host/machine.h), for a test to check over the system's
// registry (under Wine) and over the one in memory that the course tests use, so that the
// stand-in cannot drift from the real thing.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/files.h"
#include "host/machine.h"

namespace tessarine::test {

// Every promise, under `root`, a key that is not there yet and that the check leaves deleted.
inline void check_registry_contract(host::Registry& registry, const std::wstring& root) {
    using Value = host::RegistryValue;
    const std::wstring key = root + L"\\Entry";
    const Value text{.type = Value::Type::string, .text = L"C:\\Apps\\T\u00e9ssarine"};
    const Value number{.type = Value::Type::dword, .number = 7};
    auto names = [&](const std::wstring& of) {
        std::set<std::wstring> found;
        const host::Result<> listed =
            registry.list_values(of, [&](std::wstring_view name) { found.emplace(name); });
        EXPECT_TRUE(listed) << (listed ? "" : listed.error().text());
        return found;
    };

    // Nothing is there to begin with.
    EXPECT_TRUE(host::is_not_found(registry.read(key, L"Name").error()));
    EXPECT_TRUE(host::is_not_found(registry.list_values(key, [](std::wstring_view) {}).error()));
    EXPECT_TRUE(host::is_not_found(registry.delete_key(key).error()));

    // A write makes the key with its parents; a read gives back what was written.
    ASSERT_TRUE(registry.write(key, L"Name", text));
    EXPECT_EQ(registry.read(key, L"Name"), text);
    ASSERT_TRUE(registry.write(key, L"", number));
    EXPECT_EQ(registry.read(key, L""), number) << "the key's default value";
    const std::wstring long_text(5000, L'\u00e9');
    ASSERT_TRUE(registry.write(key, L"Long", {.type = Value::Type::string, .text = long_text}));
    EXPECT_EQ(registry.read(key, L"Long")->text, long_text);
    EXPECT_TRUE(host::is_not_found(registry.read(key, L"Missing").error()));

    // A write replaces a value of another type; a value of no type the install writes is refused.
    ASSERT_TRUE(registry.write(key, L"Name", number));
    EXPECT_EQ(registry.read(key, L"Name"), number);
    const host::Result<> other = registry.write(key, L"Other", {.type = Value::Type::other});
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().code, 87u) << "ERROR_INVALID_PARAMETER";

    // Keys and value names compare without regard to case.
    std::wstring shouted = key;
    for (wchar_t& c : shouted) c = static_cast<wchar_t>(c >= L'a' && c <= L'z' ? c - 32 : c);
    EXPECT_EQ(registry.read(shouted, L"NAME"), number);

    // The listing names each value, the default's as empty; a key with only a subkey is there.
    EXPECT_EQ(names(key), (std::set<std::wstring>{L"", L"Long", L"Name"}));
    ASSERT_TRUE(registry.write(key + L"\\Shortcuts", L"Desktop", number));
    EXPECT_EQ(names(root), std::set<std::wstring>{});

    // Deleting takes the key with its subkeys and values.
    ASSERT_TRUE(registry.delete_key(key));
    EXPECT_TRUE(host::is_not_found(registry.read(key, L"Name").error()));
    EXPECT_TRUE(host::is_not_found(registry.read(key + L"\\Shortcuts", L"Desktop").error()));
    ASSERT_TRUE(registry.delete_key(root));
}

}  // namespace tessarine::test

// The registry values and shortcut files of an install, in memory, for the tests of the
// integration check and of the courses that run it: the registry and the shell of a machine in
// memory. `refused` names keys (or shortcut paths) whose writes fail as access denied; `garbled`
// keys whose writes store another text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/text.h"
#include "host/files.h"
#include "host/machine.h"
#include "setup/integration.h"

namespace tessarine::test {

class MemoryIntegration final : public host::Registry, public host::Shell {
public:
    using Values = std::map<std::pair<std::wstring, std::wstring>, host::RegistryValue>;
    Values values;
    std::set<std::wstring> keys;  // made by writes, with their parents; a value's key is there too
    std::map<std::wstring, host::ShortcutFacts> shortcuts;
    std::set<std::wstring> refused, garbled;
    int writes = 0, refreshes = 0;
    std::vector<std::string> opened;  // the addresses opened, in order
    // Where the shortcut files lie as well, when set: a shortcut is written as a file there, and
    // one whose file went is gone.
    host::Files* files = nullptr;

    // The registry. Keys compare without regard to case, as Windows compares them.
    host::Result<host::RegistryValue> read(std::wstring_view key, std::wstring_view name) override {
        auto found = find(key, name);
        if (found == values.end()) {
            return std::unexpected(failure("RegGetValueW", host::code::file_not_found));
        }
        return found->second;
    }
    host::Result<> write(std::wstring_view key, std::wstring_view name,
                         const host::RegistryValue& value) override {
        ++writes;
        if (refused.contains(std::wstring(key))) {
            return std::unexpected(failure("RegCreateKeyExW", host::code::access_denied));
        }
        if (value.type == host::RegistryValue::Type::other) {
            return std::unexpected(failure("RegSetValueExW", kInvalidParameter));
        }
        host::RegistryValue stored = value;
        if (garbled.contains(std::wstring(key))) stored.text += L"?";
        if (auto found = find(key, name); found != values.end()) values.erase(found);
        values[{std::wstring(key), std::wstring(name)}] = stored;
        for (std::size_t end = key.size(); end != std::wstring_view::npos && end > 0;
             end = key.rfind(L'\\', end - 1)) {
            keys.insert(folded(key.substr(0, end)));
        }
        return {};
    }
    host::Result<> delete_key(std::wstring_view key) override {
        if (!there(key)) return std::unexpected(failure("RegDeleteTreeW", host::code::file_not_found));
        std::erase_if(values, [&](const auto& entry) { return within(entry.first.first, key); });
        std::erase_if(keys, [&](const std::wstring& made) { return within(made, key); });
        return {};
    }
    host::Result<> list_values(std::wstring_view key,
                               const std::function<void(std::wstring_view)>& each) override {
        if (!there(key)) return std::unexpected(failure("RegOpenKeyExW", host::code::file_not_found));
        for (const auto& [place, value] : values) {
            if (same(place.first, key)) each(place.second);
        }
        return {};
    }

    // The shell.
    host::Result<> open_address(std::string_view address) override {
        opened.emplace_back(address);
        return {};
    }
    void announce_association_change() override { ++refreshes; }
    host::Result<host::ShortcutFacts> read_shortcut(const Path& file) override {
        if (files != nullptr && host::kind_of(file, *files) != host::Kind::file) {
            shortcuts.erase(file.native());
        }
        auto found = shortcuts.find(file.native());
        if (found == shortcuts.end()) {
            return std::unexpected(failure("IPersistFile::Load", host::code::file_not_found));
        }
        return found->second;
    }
    host::Result<> write_shortcut(const Path& file, const host::ShortcutFacts& facts) override {
        ++writes;
        if (refused.contains(file.native())) {
            return std::unexpected(failure("IPersistFile::Save", host::code::path_not_found));
        }
        if (files != nullptr) {
            if (host::Result<> written = files->write(file, "shortcut"); !written) return written;
        }
        shortcuts[file.native()] = facts;
        return {};
    }
    host::Result<std::optional<std::wstring>> show_folder_dialog(std::wstring_view,
                                                                 void*) override {
        ADD_FAILURE() << "the machine in memory shows no folder dialog";
        return std::unexpected(host::Error::reason("the machine in memory shows no folder dialog"));
    }

    // Everything in `items` as the script would have left it.
    void make_all(const std::vector<IntegrationItem>& items) {
        for (const IntegrationItem& item : items) {
            if (const auto* value = std::get_if<RegistryItem>(&item.what)) {
                values[{value->key, value->name}] = value->value;
            } else {
                const auto& shortcut = std::get<ShortcutItem>(item.what);
                shortcuts[shortcut.path.native()] = shortcut.facts;
            }
        }
    }

private:
    static constexpr std::uint32_t kInvalidParameter = 87;  // ERROR_INVALID_PARAMETER

    // The call's name and code, told as "CALL failed with CODE".
    static host::Error failure(std::string_view call, std::uint32_t code) {
        return host::Error{call, code, std::string(call) + " failed with " + std::to_string(code)};
    }
    static std::wstring folded(std::wstring_view text) {
        std::wstring out(text);
        for (wchar_t& c : out) c = static_cast<wchar_t>(simple_lower(c));
        return out;
    }
    // Whether the key is there: made by a write, or holding a value (or a subkey's).
    bool there(std::wstring_view key) const {
        return std::ranges::any_of(keys, [&](const std::wstring& made) { return within(made, key); }) ||
               std::ranges::any_of(values, [&](const auto& entry) { return within(entry.first.first, key); });
    }
    static bool same(std::wstring_view a, std::wstring_view b) {
        return a.size() == b.size() && std::ranges::equal(a, b, [](wchar_t x, wchar_t y) {
                   return simple_lower(x) == simple_lower(y);
               });
    }
    // Whether `inner` is `key` or one of its subkeys.
    static bool within(std::wstring_view inner, std::wstring_view key) {
        return same(inner, key) || (inner.size() > key.size() && inner[key.size()] == L'\\' &&
                                    same(inner.substr(0, key.size()), key));
    }
    Values::iterator find(std::wstring_view key, std::wstring_view name) {
        return std::ranges::find_if(values, [&](const auto& entry) {
            return same(entry.first.first, key) && same(entry.first.second, name);
        });
    }
};

}  // namespace tessarine::test

// Reading and writing the current user's registry.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "host/error.h"
#include "host/shell_values.h"

namespace tessarine::host {

// The string value `name` (empty for the key's default value) of `key` under HKEY_CURRENT_USER.
// Fails with the system's code when the key or the value is missing or the value is not a string
// (ERROR_FILE_NOT_FOUND, ERROR_UNSUPPORTED_TYPE), or when the registry cannot be read.
[[nodiscard]] Result<std::wstring> user_registry_string(std::wstring_view key,
                                                        std::wstring_view name);

// The value `name` of `key` under HKEY_CURRENT_USER, of whatever type. Fails with the system's
// code when the key or the value is missing (ERROR_FILE_NOT_FOUND) or cannot be read.
[[nodiscard]] Result<RegistryValue> read_user_registry_value(std::wstring_view key,
                                                             std::wstring_view name);

// Creates `key` under HKEY_CURRENT_USER with its missing parents (RegCreateKeyExW) and sets the
// value `name` to `value` (RegSetValueExW), replacing one of any type. A value of type `other`
// is refused with ERROR_INVALID_PARAMETER.
[[nodiscard]] Result<> write_user_registry_value(std::wstring_view key, std::wstring_view name,
                                                 const RegistryValue& value);

// Deletes `key` under HKEY_CURRENT_USER with its subkeys and values (RegDeleteTreeW, then
// RegDeleteKeyW). A key that is not there fails with ERROR_FILE_NOT_FOUND.
[[nodiscard]] Result<> delete_user_registry_key(std::wstring_view key);

// Calls `each` with the name of every value of `key` under HKEY_CURRENT_USER (RegEnumValueW).
// Fails when the key cannot be opened or a value's name cannot be read.
[[nodiscard]] Result<> list_user_registry_values(
    std::wstring_view key, const std::function<void(std::wstring_view name)>& each);

}  // namespace tessarine::host

#include <cstring>

#include "host/grow.h"
#include "host/handles.h"
#include "host/registry.h"
#include "host/system_dll.h"
#include "host/windows.h"

namespace tessarine::host {
namespace {

using RegGetValueFn = LSTATUS(WINAPI*)(HKEY, LPCWSTR, LPCWSTR, DWORD, LPDWORD, PVOID, LPDWORD);
using RegCreateKeyExFn = LSTATUS(WINAPI*)(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM,
                                          const SECURITY_ATTRIBUTES*, PHKEY, LPDWORD);
using RegSetValueExFn = LSTATUS(WINAPI*)(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD);
using RegOpenKeyExFn = LSTATUS(WINAPI*)(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);
using RegDeleteTreeFn = LSTATUS(WINAPI*)(HKEY, LPCWSTR);
using RegDeleteKeyFn = LSTATUS(WINAPI*)(HKEY, LPCWSTR);
using RegEnumValueFn = LSTATUS(WINAPI*)(HKEY, DWORD, LPWSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE,
                                        LPDWORD);
using RegQueryInfoKeyFn = LSTATUS(WINAPI*)(HKEY, LPWSTR, LPDWORD, LPDWORD, LPDWORD, LPDWORD,
                                           LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD, PFILETIME);

// advapi32.dll is loaded by the courses that use the registry only.
HMODULE advapi32() {
    static const HMODULE dll = system_dll(L"advapi32.dll");
    return dll;
}

// An export of advapi32.dll, looked up once.
template <typename Function>
Function advapi32_function(const char* name) {
    return function_of<Function>(advapi32(), name);
}

RegGetValueFn reg_get_value() {
    static const RegGetValueFn function = advapi32_function<RegGetValueFn>("RegGetValueW");
    return function;
}

Error registry_error(std::string_view operation, LSTATUS status) {
    return Error{operation, static_cast<std::uint32_t>(status)};
}

// The raw bytes and type of a value, grown until they fit. `flags` chooses the types read.
Result<std::wstring> read_raw(std::wstring_view key, std::wstring_view name, DWORD flags,
                              DWORD& type) {
    RegGetValueFn get = reg_get_value();
    if (get == nullptr) return std::unexpected(last_error("LoadLibraryExW"));
    const std::wstring key_text(key), name_text(name);
    // A value is at most a megabyte, in practice.
    return grow_until_fits(
        129, (std::size_t{1} << 20) + 1, registry_error("RegGetValueW", ERROR_MORE_DATA),
        [&](std::wstring& value) {
            DWORD bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
            LSTATUS status = get(HKEY_CURRENT_USER, key_text.c_str(), name_text.c_str(), flags,
                                 &type, value.data(), &bytes);
            if (status == ERROR_MORE_DATA) return Fill::too_small(bytes / sizeof(wchar_t) + 1);
            if (status != ERROR_SUCCESS) return Fill::failed(registry_error("RegGetValueW", status));
            return Fill::fits((bytes + sizeof(wchar_t) - 1) / sizeof(wchar_t));
        });
}

void drop_trailing_nulls(std::wstring& text) {
    while (!text.empty() && text.back() == L'\0') text.pop_back();
}

}  // namespace

Result<std::wstring> user_registry_string(std::wstring_view key, std::wstring_view name) {
    // RRF_RT_REG_SZ reads REG_SZ only, and the result always ends in a null character.
    DWORD type = 0;
    Result<std::wstring> value = read_raw(key, name, RRF_RT_REG_SZ, type);
    if (value) drop_trailing_nulls(*value);
    return value;
}

Result<RegistryValue> read_user_registry_value(std::wstring_view key, std::wstring_view name) {
    // RRF_NOEXPAND: an expandable string is read as it is stored, and reads as `other`.
    DWORD type = 0;
    Result<std::wstring> raw = read_raw(key, name, RRF_RT_ANY | RRF_NOEXPAND, type);
    if (!raw) return std::unexpected(raw.error());
    RegistryValue value{.type = RegistryValue::Type::other};
    if (type == REG_SZ) {
        value.type = RegistryValue::Type::string;
        value.text = std::move(*raw);
        drop_trailing_nulls(value.text);
    } else if (type == REG_DWORD && !raw->empty()) {
        value.type = RegistryValue::Type::dword;
        static_assert(sizeof(wchar_t) * 2 == sizeof(std::uint32_t));
        if (raw->size() >= 2) std::memcpy(&value.number, raw->data(), sizeof value.number);
    }
    return value;
}

Result<> write_user_registry_value(std::wstring_view key, std::wstring_view name,
                                   const RegistryValue& value) {
    if (value.type == RegistryValue::Type::other) {
        return std::unexpected(registry_error("RegSetValueExW", ERROR_INVALID_PARAMETER));
    }
    static const auto create = advapi32_function<RegCreateKeyExFn>("RegCreateKeyExW");
    static const auto set = advapi32_function<RegSetValueExFn>("RegSetValueExW");
    if (create == nullptr || set == nullptr) return std::unexpected(last_error("LoadLibraryExW"));
    const std::wstring key_text(key), name_text(name);
    RegistryKey handle;
    LSTATUS status = create(HKEY_CURRENT_USER, key_text.c_str(), 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, handle.out(), nullptr);
    if (status != ERROR_SUCCESS) return std::unexpected(registry_error("RegCreateKeyExW", status));
    if (value.type == RegistryValue::Type::dword) {
        const DWORD number = value.number;
        status = set(handle.get(), name_text.c_str(), 0, REG_DWORD,
                     reinterpret_cast<const BYTE*>(&number), sizeof number);
    } else {
        status = set(handle.get(), name_text.c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(value.text.c_str()),
                     static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t)));
    }
    if (status != ERROR_SUCCESS) return std::unexpected(registry_error("RegSetValueExW", status));
    return {};
}

Result<> delete_user_registry_key(std::wstring_view key) {
    static const auto delete_tree = advapi32_function<RegDeleteTreeFn>("RegDeleteTreeW");
    static const auto delete_key = advapi32_function<RegDeleteKeyFn>("RegDeleteKeyW");
    if (delete_tree == nullptr || delete_key == nullptr) {
        return std::unexpected(last_error("LoadLibraryExW"));
    }
    const std::wstring key_text(key);
    // RegDeleteTreeW empties the key; the key itself goes with RegDeleteKeyW.
    if (LSTATUS status = delete_tree(HKEY_CURRENT_USER, key_text.c_str());
        status != ERROR_SUCCESS) {
        return std::unexpected(registry_error("RegDeleteTreeW", status));
    }
    if (LSTATUS status = delete_key(HKEY_CURRENT_USER, key_text.c_str());
        status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        return std::unexpected(registry_error("RegDeleteKeyW", status));
    }
    return {};
}

Result<> list_user_registry_values(std::wstring_view key,
                                   const std::function<void(std::wstring_view)>& each) {
    static const auto open = advapi32_function<RegOpenKeyExFn>("RegOpenKeyExW");
    static const auto query = advapi32_function<RegQueryInfoKeyFn>("RegQueryInfoKeyW");
    static const auto enumerate = advapi32_function<RegEnumValueFn>("RegEnumValueW");
    if (open == nullptr || query == nullptr || enumerate == nullptr) {
        return std::unexpected(last_error("LoadLibraryExW"));
    }
    const std::wstring key_text(key);
    RegistryKey handle;
    if (LSTATUS status =
            open(HKEY_CURRENT_USER, key_text.c_str(), 0, KEY_QUERY_VALUE, handle.out());
        status != ERROR_SUCCESS) {
        return std::unexpected(registry_error("RegOpenKeyExW", status));
    }
    DWORD longest = 0;
    if (LSTATUS status = query(handle.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, &longest, nullptr, nullptr, nullptr);
        status != ERROR_SUCCESS) {
        return std::unexpected(registry_error("RegQueryInfoKeyW", status));
    }
    // The longest name is counted without its terminator; a value added meanwhile may be longer.
    for (DWORD index = 0;; ++index) {
        bool end = false;
        Result<std::wstring> name = grow_until_fits(
            longest + 1, 32768, registry_error("RegEnumValueW", ERROR_MORE_DATA),
            [&](std::wstring& buffer) {
                DWORD length = static_cast<DWORD>(buffer.size());
                LSTATUS status = enumerate(handle.get(), index, buffer.data(), &length, nullptr,
                                           nullptr, nullptr, nullptr);
                if (status == ERROR_NO_MORE_ITEMS) {
                    end = true;
                    return Fill::fits(0);
                }
                if (status == ERROR_MORE_DATA) return Fill::too_small();
                if (status != ERROR_SUCCESS) {
                    return Fill::failed(registry_error("RegEnumValueW", status));
                }
                return Fill::fits(length);
            });
        if (!name) return std::unexpected(name.error());
        if (end) return {};
        each(*name);
    }
}

}  // namespace tessarine::host

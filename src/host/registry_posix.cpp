// The native build has no registry: every value is missing, and none can be written.
#include "host/files.h"
#include "host/registry.h"

namespace tessarine::host {

Result<std::wstring> user_registry_string(std::wstring_view, std::wstring_view) {
    return std::unexpected(Error{"RegGetValueW", code::file_not_found});
}

Result<RegistryValue> read_user_registry_value(std::wstring_view, std::wstring_view) {
    return std::unexpected(Error{"RegGetValueW", code::file_not_found});
}

Result<> write_user_registry_value(std::wstring_view, std::wstring_view, const RegistryValue&) {
    return std::unexpected(Error{"RegCreateKeyExW", code::access_denied});
}

Result<> delete_user_registry_key(std::wstring_view) {
    return std::unexpected(Error{"RegDeleteTreeW", code::file_not_found});
}

Result<> list_user_registry_values(std::wstring_view,
                                   const std::function<void(std::wstring_view)>&) {
    return std::unexpected(Error{"RegOpenKeyExW", code::file_not_found});
}

}  // namespace tessarine::host

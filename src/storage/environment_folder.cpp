#include "storage/environment_folder.h"

#include "base/text.h"
#include "base/windows_path.h"

namespace tessarine {

EnvironmentFolder folder_from_environment(std::string_view name,
                                          const std::optional<std::wstring>& value) {
    const std::string variable(name);
    if (!value) return {.problem = variable + " is not set"};
    if (value->empty()) return {.problem = variable + " is empty"};
    if (!is_full_windows_path(Path(*value))) {
        return {.problem = variable + " is not a full path: " + utf8_from_wide(*value)};
    }
    return {.folder = *value};
}

}  // namespace tessarine

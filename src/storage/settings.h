// The per-user settings file: its one known entry, `storageRoot`, records a boards folder other
// than the default.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessarine {

// The whole file as written: {"storageRoot":"..."} with no spaces and no line break.
std::string settings_file_text(std::string_view storage_root);

// The recorded boards folder in a file's bytes, exactly as stored; nothing when the bytes are not
// UTF-8, have no `storageRoot` string, or it is empty or only white space.
std::optional<std::string> storage_root_from_settings(std::string_view file_bytes);

}  // namespace tessarine

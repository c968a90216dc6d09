// The three places every flow needs: the user's home, the default boards folder and the settings
// file. Nothing is cached: each call looks at the environment and the disk afresh.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessarine {

// USERPROFILE, else HOME, else C:\Users\admin. A variable set to the empty text counts as set.
std::filesystem::path get_user_home_dir();
// The home folder, then Documents\Tessarine.
std::filesystem::path get_default_root_dir();
// APPDATA (else the temporary folder), then Tessarine\settings.json.
std::filesystem::path get_settings_path();

// The boards folder recorded in the settings file, or nothing.
std::optional<std::string> read_custom_storage_root();
// Replaces the settings file with one that records `root`; failures are dropped.
void write_custom_storage_root(std::string_view root);

// The whole file's bytes, or nothing when it cannot be read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& path);
// Creates or truncates the file and writes the bytes; false when that failed.
bool write_file_bytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tessarine

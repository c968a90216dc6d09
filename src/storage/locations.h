// The product's places on the user's machine: the home folder, the boards folder, the settings
// file, the data folder, the default install folder and the shortcuts. Nothing is cached: each call
// looks at the environment and the disk afresh.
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
// Replaces the settings file with one that records `root`. Failures are dropped: the install goes
// on whether or not the entry was stored.
void write_custom_storage_root(std::string_view root);

// The boards folder: the recorded one, else the default.
std::filesystem::path boards_folder();

// LOCALAPPDATA\Tessarine, the installed app's data folder; nothing without LOCALAPPDATA.
std::optional<std::filesystem::path> data_folder();

// LOCALAPPDATA\Programs\Tessarine, the proposed install folder; nothing without LOCALAPPDATA.
std::optional<std::filesystem::path> default_install_folder();

// Where the shortcuts go; the uninstall cleanup removes them from the same places.
std::filesystem::path desktop_shortcut();  // home\Desktop\Tessarine.lnk
// APPDATA\Microsoft\Windows\Start Menu\Programs, and the product's folder in it.
std::filesystem::path start_menu_programs(const std::wstring& appdata);
std::filesystem::path start_menu_folder(const std::wstring& appdata);

}  // namespace tessarine

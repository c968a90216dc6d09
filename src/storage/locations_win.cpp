#include "base/product.h"
#include "base/windows_path.h"
#include "host/file_ops.h"
#include "host/system.h"
#include "storage/locations.h"
#include "storage/settings.h"

namespace tessarine {
namespace fs = std::filesystem;

fs::path get_user_home_dir() {
    if (auto profile = host::environment_variable(L"USERPROFILE")) return *profile;
    if (auto home = host::environment_variable(L"HOME")) return *home;
    return L"C:\\Users\\admin";
}

fs::path get_default_root_dir() {
    return get_user_home_dir() / product::kDocumentsFolder.wtext() / product::kBoardsFolder.wtext();
}

fs::path get_settings_path() {
    fs::path base;
    if (auto appdata = host::environment_variable(L"APPDATA")) {
        base = *appdata;
    } else {
        base = host::temp_directory();
    }
    return base / product::kSettingsFolder.wtext() / product::kSettingsFile.wtext();
}

std::optional<std::string> read_custom_storage_root() {
    auto bytes = host::read_file_bytes(get_settings_path());
    if (!bytes) return std::nullopt;
    return storage_root_from_settings(*bytes);
}

void write_custom_storage_root(std::string_view root) {
    fs::path path = get_settings_path();
    if (path.has_parent_path()) {
        // A failure shows in the write that follows, which is dropped as well.
        (void)host::create_directories(path.parent_path());
    }
    // The settings file is best effort: the boards folder is still used this session.
    (void)host::write_file_bytes(path, settings_file_text(root));
}

fs::path boards_folder() {
    std::optional<std::string> recorded = read_custom_storage_root();
    return recorded ? path_from_text(*recorded) : get_default_root_dir();
}

std::optional<fs::path> data_folder() {
    auto localappdata = host::environment_variable(L"LOCALAPPDATA");
    if (!localappdata) return std::nullopt;
    return fs::path(*localappdata) / product::kDataFolder.wtext();
}

std::optional<fs::path> default_install_folder() {
    auto localappdata = host::environment_variable(L"LOCALAPPDATA");
    if (!localappdata) return std::nullopt;
    return fs::path(*localappdata) / product::kInstallParent.wtext() /
           product::kInstallFolder.wtext();
}

fs::path desktop_shortcut() {
    return get_user_home_dir() / product::kDesktopFolder.wtext() / product::kShortcutFile.wtext();
}

fs::path start_menu_programs(const std::wstring& appdata) {
    return fs::path(appdata) / product::kStartMenuProgramsPath.wtext();
}

fs::path start_menu_folder(const std::wstring& appdata) {
    return start_menu_programs(appdata) / product::kStartMenuFolder.wtext();
}

}  // namespace tessarine

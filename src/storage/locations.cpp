#include "storage/locations.h"

#include "base/product.h"
#include "base/text.h"
#include "base/windows_path.h"
#include "host/files.h"
#include "host/log.h"
#include "storage/environment_folder.h"
#include "storage/remove_tree.h"
#include "storage/settings.h"

namespace tessarine {

namespace {

Place environment_folder(const host::Environment& environment, std::string_view name) {
    EnvironmentFolder found =
        folder_from_environment(name, environment.variable(wide_from_utf8(name)));
    if (!found.folder) return std::unexpected(host::Error::reason(found.problem));
    return Path(*found.folder);
}

// `base` with `names` appended, or why there is no `base`.
template <typename... Names>
Place joined(Place base, const Names&... names) {
    if (base) ((*base /= names), ...);
    return base;
}

void write_settings_file(const Place& place, std::string_view text, host::Files& files) {
    if (!place) return host::log_step("settings file", "left alone", place.error());
    const Path& path = *place;
    if (!path.parent().empty()) {
        // A failure shows in the write that follows, which is dropped as well.
        (void)host::make_folders(path.parent(), files);
    }
    // The settings file is best effort: the boards folder is still used this session.
    host::log_step("settings file " + path.text(), files.write(path, text));
}

}  // namespace

Place get_user_home_dir(const host::Environment& environment) {
    if (!environment.variable(L"USERPROFILE") && environment.variable(L"HOME")) {
        return environment_folder(environment, "HOME");
    }
    return environment_folder(environment, "USERPROFILE");
}

Place get_default_root_dir(const host::Environment& environment) {
    return joined(get_user_home_dir(environment), product::kDocumentsFolder.wtext(),
                  product::kBoardsFolder.wtext());
}

Place get_settings_path(const host::Environment& environment) {
    return joined(appdata_folder(environment), product::kSettingsFolder.wtext(),
                  product::kSettingsFile.wtext());
}

Place appdata_folder(const host::Environment& environment) {
    return environment_folder(environment, "APPDATA");
}

Place temp_folder(const host::Environment& environment) {
    // GetTempPathW takes TMP, else TEMP (an empty one counts as not set), else the profile, and
    // reads a relative one against the working folder: the variable it takes must be a full path.
    for (std::string_view name : {"TMP", "TEMP"}) {
        std::optional<std::wstring> value = environment.variable(wide_from_utf8(name));
        if (!value || value->empty()) continue;
        if (Place folder = environment_folder(environment, name); !folder) return folder;
        break;
    }
    return environment.temp_directory();
}

std::optional<std::string> read_custom_storage_root(const host::Environment& environment,
                                                    host::Files& files) {
    Place path = get_settings_path(environment);
    if (!path) return std::nullopt;
    auto bytes = files.read(*path);
    if (!bytes) return std::nullopt;
    return storage_root_from_settings(*bytes);
}

void write_custom_storage_root(const host::Environment& environment, std::string_view root,
                               host::Files& files) {
    write_settings_file(get_settings_path(environment), settings_file_text(root), files);
}

void record_boards_folder(const host::Environment& environment, const Path& boards,
                          host::Files& files) {
    const Place default_root = get_default_root_dir(environment);
    const bool is_default =
        default_root && same_windows_path(boards, *default_root, LetterCase::ignore);
    const Place path = get_settings_path(environment);
    std::optional<std::string> bytes;
    if (path) {
        if (host::Result<std::string> read = files.read(*path)) bytes = std::move(*read);
    }
    std::optional<std::string> text = settings_after_choosing(bytes, boards.text(), is_default);
    if (!text) return host::log_step("settings file", "unchanged: the boards folder is the default");
    write_settings_file(path, *text, files);
}

Place settings_folder(const host::Environment& environment) {
    Place file = get_settings_path(environment);
    if (file) *file = file->parent();
    return file;
}

BoardsFolder find_boards_folder(const host::Environment& environment, host::Files& files) {
    std::optional<std::string> recorded = read_custom_storage_root(environment, files);
    const Path fallback = get_default_root_dir(environment).value_or(Path());
    if (!recorded) return {fallback, RecordedBoards::none};
    Path folder = Path::from_text(*recorded);
    if (!is_full_windows_path(folder) || host::kind_of(folder, files) == host::Kind::file) {
        return {fallback, RecordedBoards::unusable};
    }
    return {std::move(folder), RecordedBoards::usable};
}

Path boards_folder(const host::Environment& environment, host::Files& files) {
    return find_boards_folder(environment, files).path;
}

std::optional<Path> folder_to_wipe(const BoardsFolder& boards) {
    if (boards.recorded == RecordedBoards::unusable) return std::nullopt;
    // Without a home folder there is no default either.
    if (!is_full_windows_path(boards.path)) return std::nullopt;
    return boards.path;
}

void clear_settings_folder(const host::Environment& environment, std::span<const Path> spared,
                           host::Files& files) {
    const Place settings = get_settings_path(environment);
    if (!settings) return host::log_step("settings folder", "left alone", settings.error());
    // The file goes first: a spared folder may be the settings folder itself.
    const Path& file = *settings;
    host::Result<> deleted = files.delete_file(file);
    if (deleted || !host::is_not_found(deleted.error())) {
        host::log_step("delete " + file.text(), deleted);
    }
    // What cannot be removed of the old settings stays; nothing is reported.
    const Path folder = file.parent();
    const bool removed = remove_tree_sparing(folder, spared, files).has_value();
    host::log_step("remove " + folder.text(), removed ? "ok"
                                              : host::kind_of(folder, files) == host::Kind::missing
                                                  ? "not there"
                                                  : "kept what is spared or in use");
}

std::vector<Path> protected_folders(const host::Environment& environment) {
    std::vector<Path> folders = environment.known_folders();
    for (const wchar_t* name :
         {L"USERPROFILE", L"HOME", L"APPDATA", L"LOCALAPPDATA", L"OneDrive", L"OneDriveConsumer",
          L"OneDriveCommercial", L"PUBLIC", L"ProgramData", L"ALLUSERSPROFILE", L"ProgramFiles",
          L"ProgramFiles(x86)", L"ProgramW6432", L"CommonProgramFiles", L"SystemRoot", L"windir",
          L"TEMP", L"TMP"}) {
        if (auto value = environment.variable(name); value && !value->empty()) {
            folders.emplace_back(*value);
        }
    }
    const Place home_place = get_user_home_dir(environment);
    if (!home_place) return folders;
    const Path& home = *home_place;
    for (const wchar_t* name :
         {L"Desktop", L"Documents", L"Downloads", L"Music", L"Pictures", L"Videos", L"OneDrive",
          L"Favorites", L"Links", L"Contacts", L"Saved Games", L"Searches", L"3D Objects",
          L"AppData", L"AppData\\Local", L"AppData\\LocalLow", L"AppData\\Roaming"}) {
        folders.push_back(home / name);
    }
    return folders;
}

Place data_folder(const host::Environment& environment) {
    return joined(environment_folder(environment, "LOCALAPPDATA"), product::kDataFolder.wtext());
}

Place default_install_folder(const host::Environment& environment) {
    return joined(environment_folder(environment, "LOCALAPPDATA"), product::kInstallParent.wtext(),
                  product::kInstallFolder.wtext());
}

namespace {

Place home_desktop_shortcut(const host::Environment& environment) {
    return joined(get_user_home_dir(environment), product::kDesktopFolder.wtext(),
                  product::kShortcutFile.wtext());
}

}  // namespace

Place desktop_shortcut(const host::Environment& environment) {
    if (std::optional<Path> desktop = environment.desktop_folder()) {
        return *desktop / product::kShortcutFile.wtext();
    }
    return home_desktop_shortcut(environment);
}

std::vector<Path> desktop_shortcuts(const host::Environment& environment) {
    std::vector<Path> shortcuts;
    if (Place home = home_desktop_shortcut(environment)) shortcuts.push_back(*home);
    if (std::optional<Path> desktop = environment.desktop_folder()) {
        Path shortcut = *desktop / product::kShortcutFile.wtext();
        if (shortcuts.empty() || !same_windows_path(shortcut, shortcuts.front(), LetterCase::ignore)) {
            shortcuts.insert(shortcuts.begin(), std::move(shortcut));
        }
    }
    return shortcuts;
}

Path start_menu_programs(const Path& appdata) {
    return appdata / product::kStartMenuProgramsPath.wtext();
}

Path start_menu_folder(const Path& appdata) {
    return start_menu_programs(appdata) / product::kStartMenuFolder.wtext();
}

}  // namespace tessarine

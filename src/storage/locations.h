// The product's places on the user's machine: the home folder, the boards folder, the settings
// file, the data folder, the default install folder and the shortcuts. Nothing is cached: each call
// looks at the environment it is given and the disk afresh. A place made from the environment is
// there only when its variable is a full path (storage/environment_folder.h); otherwise the place
// says why not, for the log, and every course leaves it alone.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "host/files.h"
#include "host/machine.h"

namespace tessarine {

// A place, or why the environment names none (in words of its own, Error::reason).
using Place = host::Result<Path>;

// USERPROFILE, else HOME when USERPROFILE is not set at all.
Place get_user_home_dir(const host::Environment& environment);
// The home folder, then Documents\Tessarine.
Place get_default_root_dir(const host::Environment& environment);
// APPDATA, then Tessarine\settings.json.
Place get_settings_path(const host::Environment& environment);
// APPDATA itself, for the Start menu.
Place appdata_folder(const host::Environment& environment);
// The temporary folder as GetTempPathW reports it, for the Edge profiles and the script; nothing
// when the TMP or TEMP that it would take is not a full path.
Place temp_folder(const host::Environment& environment);

// The boards folder recorded in the settings file, or nothing.
std::optional<std::string> read_custom_storage_root(const host::Environment& environment,
                                                    host::Files& files);
// Replaces the settings file with one that records `root`. Failures are dropped (and logged): the
// install goes on whether or not the entry was stored.
void write_custom_storage_root(const host::Environment& environment, std::string_view root,
                               host::Files& files);

// Records `boards` as the install's boards folder: a folder other than the default as
// write_custom_storage_root does; the default by putting it in the place of another folder that
// the settings file records, keeping the file's other text. Failures are dropped as there.
void record_boards_folder(const host::Environment& environment, const Path& boards,
                          host::Files& files);

// The settings folder, the parent of the settings file.
Place settings_folder(const host::Environment& environment);

// What the settings file says of the boards folder. A recorded folder is usable when its text is a
// full path (a drive letter, a colon and a backslash, or \\server\share\) and does not name a
// file; any other record is unusable, and is never taken for a folder: read against the working
// folder it would name a different one in every run.
enum class RecordedBoards { none, usable, unusable };
struct BoardsFolder {
    Path path;  // the usable recorded folder, else the default; empty when there is neither
    RecordedBoards recorded = RecordedBoards::none;
};
BoardsFolder find_boards_folder(const host::Environment& environment, host::Files& files);

// The boards folder: the usable recorded one, else the default; empty when there is neither.
Path boards_folder(const host::Environment& environment, host::Files& files);

// The folder a wipe of the boards takes its boards from: the usable recorded one, or the default
// when nothing is recorded; nothing when the record is unusable or the folder is not a full path,
// since which folder the user meant is not known then.
std::optional<Path> folder_to_wipe(const BoardsFolder& boards);

// Deletes the settings file, then removes the settings folder with everything in it except the
// folders of `spared` that lie inside it (a boards folder, an install folder). Failures are
// dropped: what cannot go stays. Without a settings folder nothing is done, and the log says why.
void clear_settings_folder(const host::Environment& environment, std::span<const Path> spared,
                           host::Files& files);

// Folders that belong to the user or to Windows, besides the drive roots, the home folder and its
// ancestors: the shell's known folders, the folders that the environment names (USERPROFILE,
// APPDATA, LOCALAPPDATA, OneDrive...), and the usual folders directly in the home folder.
std::vector<Path> protected_folders(const host::Environment& environment);

// LOCALAPPDATA\Tessarine, the installed app's data folder.
Place data_folder(const host::Environment& environment);

// LOCALAPPDATA\Programs\Tessarine, the proposed install folder.
Place default_install_folder(const host::Environment& environment);

// Where the shortcuts go; the uninstall cleanup removes them from the same places.
// The desktop shortcut: in the shell's Desktop folder, wherever that was redirected, else (when
// the shell names no such folder) home\Desktop\Tessarine.lnk, when there is a home folder.
Place desktop_shortcut(const host::Environment& environment);
// Every place a desktop shortcut of the product may lie: the shell's Desktop and home\Desktop
// (one entry when they are the same folder; none for a home folder that is not a full path).
std::vector<Path> desktop_shortcuts(const host::Environment& environment);
// APPDATA\Microsoft\Windows\Start Menu\Programs, and the product's folder in it.
Path start_menu_programs(const Path& appdata);
Path start_menu_folder(const Path& appdata);

}  // namespace tessarine

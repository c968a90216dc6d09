#include <array>

#include "host/process.h"
#include "host/system.h"
#include "setup/board_scan.h"
#include "setup/shell_integration.h"
#include "storage/locations.h"
#include "storage/path_text.h"
#include "storage/remove_tree.h"
#include "uninstall/session.h"
#include "uninstall/wipe_plan.h"

namespace tessarine {
namespace fs = std::filesystem;
namespace {

bool path_exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error) && !error;
}

void delete_file_if_exists(const fs::path& file) {
    std::error_code ignored;
    if (path_exists(file)) fs::remove(file, ignored);
}

void remove_tree_if_exists(const fs::path& folder) {
    if (path_exists(folder)) remove_tree(folder);
}

// A boards folder that also holds the user's other files (a drive root, the home folder or one of
// its library folders) loses only what the product put there: the boards, one level deep as the
// board scan finds them, the archive and the Personal folder. A linked subfolder is someone
// else's and is not entered. Boards go through remove_tree too, which also takes a read-only one.
void remove_boards_only(const fs::path& boards) {
    std::vector<fs::path> found;
    for_each_board_file(boards, SubfolderLinks::skip, [&](const fs::path& folder, auto name) {
        found.push_back(folder / name);
    });
    for (const fs::path& board : found) remove_tree(board);
    remove_tree_if_exists(boards / L".backups");
    remove_tree_if_exists(boards / L"Personal");
}

void wipe_boards(const fs::path& boards) {
    if (!path_exists(boards)) return;
    if (is_shared_boards_folder(boards.native(), get_user_home_dir().native())) {
        remove_boards_only(boards);
    } else {
        remove_tree(boards);
    }
}

}  // namespace

void perform_clean_uninstall_cleanup(bool wipe) {
    std::optional<std::string> recorded = read_custom_storage_root();
    fs::path boards = recorded ? path_from_text(*recorded) : get_default_root_dir();
    fs::path settings = get_settings_path();

    if (wipe) wipe_boards(boards);
    remove_tree(settings.parent_path());
    if (auto localappdata = host::environment_variable(L"LOCALAPPDATA")) {
        remove_tree_if_exists(fs::path(*localappdata) / L"Tessarine");
    }
    delete_file_if_exists(desktop_shortcut());
    if (auto appdata = host::environment_variable(L"APPDATA")) {
        fs::path programs = start_menu_programs(*appdata);
        delete_file_if_exists(programs / L"Tessarine.lnk");
        delete_file_if_exists(programs / L"Uninstall Tessarine.lnk");
        remove_tree_if_exists(start_menu_folder(*appdata));
    }
    for (const wchar_t* key : {L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessarine",
                               L"HKCU\\Software\\Classes\\.tessarine",
                               L"HKCU\\Software\\Classes\\Tessarine.Board"}) {
        const std::array<std::wstring, 3> arguments{L"delete", key, L"/f"};
        host::run_tool(host::reg_path(), arguments, host::ToolWindow::shown);
    }
    fs::path temp = host::temp_directory();
    remove_tree_if_exists(temp / L"TessarineSetupProfile");
    remove_tree_if_exists(temp / L"TessarineAppProfile");
}

}  // namespace tessarine

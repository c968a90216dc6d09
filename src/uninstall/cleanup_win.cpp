#include <array>

#include "base/product.h"
#include "host/file_ops.h"
#include "host/process.h"
#include "host/shell.h"
#include "host/system.h"
#include "storage/board_scan.h"
#include "storage/locations.h"
#include "storage/remove_tree.h"
#include "uninstall/session.h"
#include "uninstall/wipe_plan.h"

namespace tessarine {
namespace fs = std::filesystem;
namespace {

// Each cleanup step is attempted whatever happened before it, and nothing is reported: what is
// already gone is the aim, and what cannot go stays for the user to see.
void delete_file_if_exists(const fs::path& file) {
    if (host::kind_of(file) == host::Kind::file) (void)host::delete_file(file);
}

void remove_tree_if_exists(const fs::path& folder) {
    if (host::kind_of(folder) != host::Kind::missing) (void)remove_tree(folder);
}

// A boards folder that also holds the user's other files (a drive root, the home folder or one of
// its library folders) loses only what the product put there: the boards, one level deep as the
// board scan finds them, the archive and the Personal folder. A linked subfolder is someone
// else's and is not entered. Boards go through remove_tree too, which also takes a read-only one.
void remove_boards_only(const fs::path& boards) {
    std::vector<fs::path> found;
    for_each_board_file(boards, SubfolderLinks::skip,
                        [&](const fs::path& folder, auto name) { found.push_back(folder / name); });
    for (const fs::path& board : found) (void)remove_tree(board);
    remove_tree_if_exists(boards / product::kBackupsFolder.wtext());
    remove_tree_if_exists(boards / product::kPersonalFolder.wtext());
}

void wipe_boards(const fs::path& boards) {
    if (host::kind_of(boards) == host::Kind::missing) return;
    if (is_shared_boards_folder(boards.native(), get_user_home_dir().native())) {
        remove_boards_only(boards);
    } else {
        (void)remove_tree(boards);
    }
}

}  // namespace

void perform_clean_uninstall_cleanup(bool wipe) {
    if (wipe) wipe_boards(boards_folder());
    (void)remove_tree(get_settings_path().parent_path());
    if (auto data = data_folder()) remove_tree_if_exists(*data);
    delete_file_if_exists(desktop_shortcut());
    if (auto appdata = host::environment_variable(L"APPDATA")) {
        fs::path programs = start_menu_programs(*appdata);
        delete_file_if_exists(programs / product::kShortcutFile.wtext());
        delete_file_if_exists(programs / product::kUninstallShortcutFile.wtext());
        remove_tree_if_exists(start_menu_folder(*appdata));
    }
    for (std::wstring_view key : {product::kUninstallKey.wtext(), product::kFileTypeKey.wtext(),
                                  product::kFileClassKey.wtext()}) {
        const std::array<std::wstring, 3> arguments{L"delete", L"HKCU\\" + std::wstring(key),
                                                    L"/f"};
        (void)host::run_tool(host::reg_path(), arguments, host::ToolWindow::shown);
    }
    // Explorer drops the file type's icon and open command at once rather than at its next start.
    host::announce_association_change();
    fs::path temp = host::temp_directory();
    remove_tree_if_exists(temp / product::kSetupEdgeProfile.wtext());
    remove_tree_if_exists(temp / product::kAppEdgeProfile.wtext());
}

}  // namespace tessarine

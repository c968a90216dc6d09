#include <array>

#include "base/product.h"
#include "host/file_ops.h"
#include "host/process.h"
#include "host/shell.h"
#include "host/system.h"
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

// The product's own folders: a boards folder that is one of them or holds one is not the product's
// boards folder alone. The running program's folder stands for the install folder, since the
// uninstall entry runs the installed copy.
std::vector<fs::path> product_folders() {
    std::vector<fs::path> folders{settings_folder()};
    if (auto data = data_folder()) folders.push_back(*data);
    if (auto install = default_install_folder()) folders.push_back(*install);
    if (auto program = host::running_program_path()) folders.push_back(program->parent_path());
    return folders;
}

}  // namespace

void perform_clean_uninstall_cleanup(bool wipe) {
    // Found before the settings file goes.
    const BoardsFolder boards = find_boards_folder();
    if (wipe) {
        if (std::optional<fs::path> target = boards_folder_to_wipe()) {
            const std::vector<fs::path> known = protected_folders();
            wipe_boards_folder(*target, ProtectedFolders(get_user_home_dir(), known),
                               product_folders());
        }
    }
    // What is left of the boards folder is the user's, also when it lies in a folder of ours.
    const std::array<fs::path, 1> spared{boards.path};
    clear_settings_folder(spared);
    if (auto data = data_folder(); data && host::kind_of(*data) != host::Kind::missing) {
        (void)remove_tree_sparing(*data, spared);
    }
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

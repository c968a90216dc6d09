#include <array>

#include "base/product.h"
#include "base/text.h"
#include "base/windows_path.h"
#include "host/files.h"
#include "host/log.h"
#include "host/process.h"
#include "storage/board_scan.h"
#include "storage/locations.h"
#include "storage/remove_tree.h"
#include "uninstall/board_tally.h"
#include "uninstall/boards_wipe.h"
#include "uninstall/session.h"

namespace tessarine {
namespace {

// Each cleanup step is attempted whatever happened before it, and nothing is reported: what is
// already gone is the aim, and what cannot go stays for the user to see. The step log says which.
void delete_file_if_exists(const Path& file, host::Files& files) {
    const std::string step = "delete " + file.text();
    if (host::kind_of(file, files) != host::Kind::file) return host::log_step(step, "not there");
    host::log_step(step, files.delete_file(file));
}

// The outcome words of a removal of `path` for the log.
std::string_view removal_outcome(const Path& path, bool removed, host::Files& files) {
    if (removed) return "ok";
    return host::kind_of(path, files) == host::Kind::missing ? "not there"
                                                             : "not everything was removed";
}

void remove_tree_if_exists(const Path& folder, host::Files& files) {
    const std::string step = "remove " + folder.text();
    if (host::kind_of(folder, files) == host::Kind::missing) {
        return host::log_step(step, "not there");
    }
    host::log_step(step, removal_outcome(folder, remove_tree(folder, files).has_value(), files));
}

// A folder of the product's that may hold the user's boards folder, which stays with what it holds.
void remove_tree_sparing_if_exists(const Path& folder, std::span<const Path> spared,
                                   host::Files& files) {
    const std::string step = "remove " + folder.text();
    if (host::kind_of(folder, files) == host::Kind::missing) {
        return host::log_step(step, "not there");
    }
    host::log_step(step,
                   removal_outcome(folder, remove_tree_sparing(folder, spared, files).has_value(),
                                   files));
}

// The entries at the top of a folder, for the wipe's line in the log.
std::size_t entries_in(const Path& folder, host::Files& files) {
    std::size_t count = 0;
    (void)files.list(folder, [&](const host::Listed&) { ++count; });
    return count;
}

// The product's own folders: a boards folder that is one of them or holds one is not the product's
// boards folder alone. The running program's folder stands for the install folder, since the
// uninstall entry runs the installed copy.
std::vector<Path> product_folders(host::Machine& machine) {
    const host::Environment& environment = machine.environment;
    std::vector<Path> folders;
    if (auto settings = settings_folder(environment)) folders.push_back(*settings);
    if (auto data = data_folder(environment)) folders.push_back(*data);
    if (auto install = default_install_folder(environment)) folders.push_back(*install);
    if (auto program = machine.program.path()) folders.push_back(program->parent());
    return folders;
}

// Wipes the boards folder. With `count` (or a log), its boards are tallied before and after: the
// report says what went and what stayed, and the log says the same, counted rather than named.
std::optional<WipeReport> wipe_boards(const Path& boards, BoardCount count,
                                      host::Machine& machine) {
    host::Files& files = machine.files;
    const std::string step = "wipe boards " + boards.text();
    if (host::kind_of(boards, files) == host::Kind::missing) {
        host::log_step(step, "not there");
        return WipeReport{};
    }
    const ProtectedFolders protected_folders = user_protected_folders(machine.environment, files);
    const std::vector<Path> ours = product_folders(machine);
    // The tallies walk the whole folder, which only the page and the log need.
    if (count != BoardCount::always && !host::logging()) {
        wipe_boards_folder(boards, protected_folders, ours, files);
        return std::nullopt;
    }
    std::optional<Path> real;
    if (host::Result<Path> final_path = files.final_path(boards)) real = *final_path;
    const WipeMode mode = choose_wipe_mode(boards, protected_folders, ours, real);
    const BoardTally before = tally_boards(boards, files);
    wipe_boards_folder(boards, protected_folders, ours, files);
    const WipeReport report = wipe_report(mode, before, tally_boards(boards, files));
    host::log_step(
        step,
        mode == WipeMode::whole ? "the product's own folder" : "a folder shared with the user",
        wipe_report_text(report) + "; " + std::to_string(entries_in(boards, files)) +
            " entries left at its top");
    return report;
}

}  // namespace

std::optional<WipeReport> perform_clean_uninstall_cleanup(host::Machine& machine, bool wipe,
                                                          BoardCount count) {
    host::Files& files = machine.files;
    const host::Environment& environment = machine.environment;
    // Found before the settings file goes.
    const BoardsFolder boards = find_boards_folder(environment, files);
    std::optional<WipeReport> report;
    if (!wipe) {
        host::log_step("keep boards " + boards.path.text(), "kept");
    } else if (std::optional<Path> target = folder_to_wipe(boards)) {
        report = wipe_boards(*target, count, machine);
    } else {
        host::log_step("wipe boards", "skipped: the recorded folder names no one folder");
        report = WipeReport{.folder_used = false};
    }
    // What is left of the boards folder is the user's, also when it lies in a folder of ours.
    std::vector<Path> spared;
    if (!boards.path.empty()) spared.push_back(boards.path);
    clear_settings_folder(environment, spared, files);
    // A folder that the environment names no full path for is left alone; the log says why.
    if (const Place data = data_folder(environment); !data) {
        host::log_step("data folder", "left alone", data.error());
    } else if (host::kind_of(*data, files) != host::Kind::missing) {
        remove_tree_sparing_if_exists(*data, spared, files);
    }
    if (const Place home = get_user_home_dir(environment); !home) {
        host::log_step("home desktop shortcut", "left alone", home.error());
    }
    for (const Path& shortcut : desktop_shortcuts(environment)) {
        delete_file_if_exists(shortcut, files);
    }
    if (const Place appdata = appdata_folder(environment); !appdata) {
        host::log_step("start menu", "left alone", appdata.error());
    } else {
        Path programs = start_menu_programs(*appdata);
        delete_file_if_exists(programs / product::kShortcutFile.wtext(), files);
        delete_file_if_exists(programs / product::kUninstallShortcutFile.wtext(), files);
        remove_tree_if_exists(start_menu_folder(*appdata), files);
    }
    for (std::wstring_view key : {product::kUninstallKey.wtext(), product::kFileTypeKey.wtext(),
                                  product::kFileClassKey.wtext()}) {
        const std::array<std::wstring, 3> arguments{L"delete", L"HKCU\\" + std::wstring(key),
                                                    L"/f"};
        // A key that is not there, or a registry tool that will not start, changes nothing.
        host::log_tool_run(
            "reg delete HKCU\\" + utf8_from_wide(key),
            machine.processes.run_tool(host::reg_path(), arguments, host::ToolWindow::shown));
        // A key that the tool left (it did not start, or did not delete) goes by the registry's
        // own call, so that no entry outlives an uninstall that ends as done.
        if (machine.registry.list_values(key, [](std::wstring_view) {})) {
            host::log_step("delete HKCU\\" + utf8_from_wide(key), machine.registry.delete_key(key),
                           "ok, as reg left it");
        }
    }
    // Explorer drops the file type's icon and open command at once rather than at its next start.
    machine.shell.announce_association_change();
    const Place temp = temp_folder(environment);
    if (!temp) {
        host::log_step("edge profiles", "left alone", temp.error());
        return report;
    }
    remove_tree_sparing_if_exists(*temp / product::kSetupEdgeProfile.wtext(), spared, files);
    remove_tree_sparing_if_exists(*temp / product::kAppEdgeProfile.wtext(), spared, files);
    return report;
}

}  // namespace tessarine

#include "setup/install.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "base/product.h"
#include "base/windows_path.h"
#include "host/files.h"
#include "host/log.h"
#include "host/same_place.h"
#include "setup/fresh_start.h"
#include "setup/shell_integration.h"
#include "setup/shortcut_record.h"
#include "storage/locations.h"
#include "storage/program_files.h"
#include "storage/recorded_install.h"

namespace tessarine {
namespace {

// Why the folder text cannot be installed to, or nothing. Checked before anything is made, so a
// refused request leaves no trace.
std::optional<InstallFailure> folder_problem(FolderField field, const Path& folder,
                                             assets::Language language, host::Files& files) {
    const std::string text = folder.text();
    if (std::optional<std::string> problem = folder_text_problem(field, text, language)) {
        return InstallFailure{InstallStep::folder_text, *problem};
    }
    if (host::kind_of(folder, files) == host::Kind::file) {
        return InstallFailure{InstallStep::folder_is_a_file,
                              folder_is_a_file_problem(field, text, language)};
    }
    return std::nullopt;
}

// Removes the program files of the install in `earlier` once the entry names this install
// (`registered`), and the product's shortcuts that this install did not make again, which named
// the old program.
void retire_earlier_install(const Path& earlier, const Path& install_dir, bool registered,
                            const InstallRequest& request, const Path& appdata,
                            host::Machine& machine) {
    host::Files& files = machine.files;
    if (!registered) {
        host::log_step("earlier install folder " + earlier.text(),
                       "kept: the uninstall entry does not name this install");
        return;
    }
    (void)retire_program_files(earlier, install_dir, files);
    std::vector<Path> stale;
    if (const Place desktop = desktop_shortcut(machine.environment); !request.desktop && desktop) {
        stale.push_back(*desktop);
    }
    if (!request.start_menu) {
        const Path menu = start_menu_folder(appdata);
        stale.push_back(menu / product::kShortcutFile.wtext());
        stale.push_back(menu / product::kUninstallShortcutFile.wtext());
    }
    for (const Path& shortcut : stale) {
        if (host::kind_of(shortcut, files) == host::Kind::file) {
            host::log_step("delete the earlier install's shortcut " + shortcut.text(),
                           files.delete_file(shortcut));
        }
    }
}

}  // namespace

InstallOutcome run_install(const InstallRequest& request, const InstallContext& context) {
    host::Machine& machine = context.machine;
    host::Files& files = machine.files;
    const host::Environment& environment = machine.environment;
    struct Folder {
        std::string_view what;
        FolderField field;
        const Path* folder;
    };
    for (auto [what, field, folder] :
         {Folder{"install folder", FolderField::install, &request.install_dir},
          Folder{"boards folder", FolderField::boards, &request.boards_dir}}) {
        if (std::optional<InstallFailure> problem =
                folder_problem(field, *folder, context.language, files)) {
            host::log_step(std::string(what) + " " + folder->text(), "refused", problem->text);
            return std::unexpected(*problem);
        }
    }
    const Path& install_dir = request.install_dir;
    const Path installed_program = install_dir / product::kProgramFile.wtext();
    const Path icon_file = install_dir / product::kIconFile.wtext();
    const Path& boards = request.boards_dir;

    host::Result<> made = host::make_folders(install_dir, files);
    host::log_step("install folder " + install_dir.text(), made);
    if (!made) {
        return std::unexpected(InstallFailure{InstallStep::install_folder, made.error().text()});
    }
    // The program, the icon and the loader, each set aside first when it is in use.
    auto placed = place_program_files(install_dir, machine.program, files);
    if (!placed) return std::unexpected(InstallFailure{InstallStep::copy, placed.error().text()});
    // A boards folder that cannot be made is made by the app when it first saves.
    host::log_step("boards folder " + boards.text(), host::make_folders(boards, files));
    if (request.start_fresh) {
        host::log_step("fresh start: archive " + boards.text(),
                       archive_boards_for_fresh_start(boards, files), "done");
        // The boards and the program just installed may lie in the settings folder.
        const std::array<Path, 2> spared{boards, install_dir};
        clear_settings_folder(environment, spared, files);
    }
    record_boards_folder(environment, boards, files);
    // The install that the entry names now; once the entry names this one instead, an earlier
    // install in another folder is taken away, so that no copy of the program is left that no
    // uninstall would ever remove.
    // Only a folder that holds this product is one: an entry naming anything else is left alone.
    const RecordedInstall recorded = read_recorded_install(machine.registry, files, environment);
    const std::optional<Path> earlier = recorded.is_install() ? recorded.folder : std::nullopt;
    IntegrationOutcome integration = run_shell_integration({
        .installed_program = installed_program,
        .icon_file = icon_file,
        .install_dir = install_dir,
        .desktop = request.desktop,
        .start_menu = request.start_menu,
        .skip_registry = request.skip_registry,
        .appdata = context.appdata,
        .machine = machine,
        .missing_files = std::move(*placed),
    });
    // What a repair makes again.
    if (!request.skip_registry) {
        record_shortcuts(request.desktop, request.start_menu, machine.registry, files);
    }
    // The same folder by another spelling (a mapped drive, a linked folder) is this install.
    if (earlier && !host::same_place(*earlier, install_dir, files)) {
        // The read-back has checked each value of the entry, InstallLocation among them.
        retire_earlier_install(*earlier, install_dir, integration.asked && integration.registered(),
                               request, context.appdata, machine);
        // Whatever the earlier folder turned out to be, this install must still be whole.
        host::Result<std::string> installed = files.read(installed_program);
        host::Result<std::string> own = machine.program.bytes();
        if (!installed || !own || *installed != *own) {
            const std::string why = installed_program.text() +
                                    " is not this program after the earlier install was taken away";
            host::log_step("install folder " + install_dir.text(), "failed", why);
            return std::unexpected(InstallFailure{InstallStep::copy, why});
        }
    }
    // `launched` repeats the request's flag; a program that would not start is only logged.
    if (request.launch) {
        if (context.before_launch) context.before_launch();
        host::log_step("launch " + installed_program.text(),
                       machine.processes.start_program(installed_program, {}));
    }
    return Installed{.install_dir = install_dir,
                     .launched = request.launch,
                     .integration = std::move(integration)};
}

}  // namespace tessarine

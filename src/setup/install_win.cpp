#include <array>
#include <optional>
#include <utility>

#include "base/product.h"
#include "base/windows_path.h"
#include "host/file_ops.h"
#include "host/process.h"
#include "server/reply.h"
#include "setup/fresh_start.h"
#include "setup/install.h"
#include "setup/shell_integration.h"
#include "storage/locations.h"
#include "storage/program_files.h"

namespace tessarine {
namespace fs = std::filesystem;
namespace {

// Why the folder text cannot be installed to, or nothing. Checked before anything is made, so a
// refused request leaves no trace.
std::optional<std::string> folder_problem(std::string_view what, std::string_view text) {
    if (std::optional<std::string> problem = folder_text_problem(what, text)) return problem;
    if (host::kind_of(path_from_text(text)) == host::Kind::file) {
        return folder_is_a_file_problem(what, text);
    }
    return std::nullopt;
}

}  // namespace

std::string run_install(const InstallRequest& request, const InstallContext& context) {
    for (auto [what, text] : {std::pair{"install folder", &request.install_dir},
                              std::pair{"boards folder", &request.boards_dir}}) {
        if (std::optional<std::string> problem = folder_problem(what, *text)) {
            return json_error_reply(install_failure_body(*problem));
        }
    }
    fs::path install_dir = path_from_text(request.install_dir);
    fs::path installed_program = install_dir / product::kProgramFile.wtext();
    fs::path icon_file = install_dir / product::kIconFile.wtext();
    fs::path boards = path_from_text(request.boards_dir);

    if (auto made = host::create_directories(install_dir); !made) {
        return json_error_reply(install_failure_body(made.error().text()));
    }
    // The program, the icon and the loader, each set aside first when it is in use.
    if (auto placed = place_program_files(install_dir, context.running_program); !placed) {
        return json_error_reply(install_failure_body(placed.error().text()));
    }
    // A boards folder that cannot be made is made by the app when it first saves.
    (void)host::create_directories(boards);
    if (request.start_fresh) {
        archive_boards_for_fresh_start(boards);
        // The boards and the program just installed may lie in the settings folder.
        const std::array<fs::path, 2> spared{boards, install_dir};
        clear_settings_folder(spared);
    }
    if (!same_windows_path(boards.native(), get_default_root_dir().native(), LetterCase::ignore)) {
        write_custom_storage_root(path_text(boards));
    }
    run_shell_integration({
        .installed_program = installed_program,
        .icon_file = icon_file,
        .install_dir = install_dir,
        .desktop = request.desktop,
        .start_menu = request.start_menu,
        .skip_registry = request.skip_registry,
        .appdata = context.appdata,
    });
    // `launched` repeats the request's flag; a program that would not start is not reported.
    if (request.launch) {
        if (context.before_launch) context.before_launch();
        (void)host::start_program(installed_program, {});
    }
    return json_reply(install_success_body(request.launch));
}

}  // namespace tessarine

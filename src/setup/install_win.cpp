#include "setup/install.h"

#include <span>

#include "assets/embedded.h"
#include "host/file_ops.h"
#include "host/process.h"
#include "server/reply.h"
#include "setup/fresh_start.h"
#include "setup/shell_integration.h"
#include "storage/locations.h"
#include "storage/path_text.h"
#include "storage/remove_tree.h"

namespace tessarine {
namespace fs = std::filesystem;
namespace {

void write_asset(const fs::path& file, std::span<const char> bytes) {
    write_file_bytes(file, std::string_view(bytes.data(), bytes.size()));
}

}  // namespace

std::string run_install(const InstallRequest& request, const InstallContext& context) {
    fs::path install_dir = path_from_text(request.install_dir);
    fs::path installed_program = install_dir / L"Tessarine.exe";
    fs::path icon_file = install_dir / L"Tessarine.ico";
    fs::path boards = path_from_text(request.boards_dir);

    if (auto error = host::create_directories(install_dir)) {
        return json_error_reply(install_failure_body(error->text()));
    }
    // The installed copy installing into its own folder has nothing to copy.
    if (!same_windows_path(context.running_program.native(), installed_program.native())) {
        if (auto error = host::copy_file_replacing(context.running_program, installed_program)) {
            return json_error_reply(install_failure_body(error->text()));
        }
    }
    host::create_directories(boards);
    if (request.start_fresh) {
        archive_boards_for_fresh_start(boards);
        remove_tree(get_settings_path().parent_path());
    }
    if (!same_windows_path(boards.native(), get_default_root_dir().native())) {
        write_custom_storage_root(path_text(boards));
    }
    write_asset(icon_file, assets::icon_file());
    write_asset(install_dir / L"WebView2Loader.dll", assets::webview2_loader());
    run_shell_integration({
        .installed_program = installed_program,
        .icon_file = icon_file,
        .install_dir = install_dir,
        .desktop = request.desktop,
        .start_menu = request.start_menu,
        .skip_registry = request.skip_registry,
        .appdata = context.appdata,
    });
    if (request.launch) host::start_program(installed_program, {});
    return json_reply(install_success_body(request.launch));
}

}  // namespace tessarine

#include "setup/shell_integration.h"

#include <array>

#include "host/file_ops.h"
#include "host/process.h"
#include "host/system.h"
#include "setup/post_install_script.h"
#include "setup/routes.h"
#include "storage/locations.h"
#include "storage/path_text.h"

namespace tessarine {
namespace fs = std::filesystem;

fs::path desktop_shortcut() { return get_user_home_dir() / L"Desktop" / L"Tessarine.lnk"; }

fs::path start_menu_programs(const std::wstring& appdata) {
    return fs::path(appdata) / L"Microsoft" / L"Windows" / L"Start Menu" / L"Programs";
}

fs::path start_menu_folder(const std::wstring& appdata) {
    return start_menu_programs(appdata) / L"Tessarine";
}

void run_shell_integration(const ShellIntegration& request) {
    fs::path menu = start_menu_folder(request.appdata);
    PostInstallScriptInputs inputs{
        .installed_program = path_text(request.installed_program),
        .icon_file = path_text(request.icon_file),
        .install_dir = path_text(request.install_dir),
        .desktop_shortcut = path_text(desktop_shortcut()),
        .start_menu_shortcut = path_text(menu / L"Tessarine.lnk"),
        .uninstall_shortcut = path_text(menu / L"Uninstall Tessarine.lnk"),
        .desktop = request.desktop,
        .start_menu = request.start_menu,
        .version = std::string(kVersion),
        .estimated_size = estimated_size_kib(host::file_size(request.installed_program)),
        .web_address = TESSARINE_WEB_ADDRESS,
    };
    if (request.start_menu) {
        std::error_code ignored;
        fs::create_directories(menu, ignored);
    }
    if (request.skip_registry) return;

    fs::path script = host::temp_directory() / L"tessarine_setup_post.ps1";
    if (!write_file_bytes(script, post_install_script_file_bytes(build_post_install_script(inputs)))) {
        return;
    }
    const std::array<std::wstring, 5> arguments{L"-NoProfile", L"-ExecutionPolicy", L"Bypass",
                                                L"-File", script.native()};
    host::run_tool(host::powershell_path(), arguments, host::ToolWindow::hidden);
    std::error_code ignored;
    fs::remove(script, ignored);
}

}  // namespace tessarine

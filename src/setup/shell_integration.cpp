#include "setup/shell_integration.h"

#include <array>
#include <chrono>

#include "base/product.h"
#include "base/text.h"
#include "base/windows_path.h"
#include "host/files.h"
#include "host/log.h"
#include "host/process.h"
#include "host/system.h"
#include "setup/post_install_script.h"
#include "storage/locations.h"

namespace tessarine {
namespace {

// Writes the script to the temporary folder, runs it hidden to its end and deletes it.
ScriptRun run_post_install_script(const PostInstallScriptInputs& inputs, host::Machine& machine) {
    host::Files& files = machine.files;
    // A name of this install's own, made so that it cannot be there already: two installs at
    // once never write or run each other's script. The clock's count makes the first guess
    // different from run to run.
    const std::uint64_t seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    auto name_for = [&](std::uint32_t attempt) {
        return Path::from_text(
            post_install_script_name(host::current_process_id(), seed + attempt));
    };
    const Place temp = temp_folder(machine.environment);
    if (!temp) {
        host::log_step("write script", "left alone", temp.error());
        return {};
    }
    host::Result<Path> written = host::write_new_file_in(
        *temp, name_for, post_install_script_file_bytes(build_post_install_script(inputs)), files);
    if (!written) {
        host::log_step("write script in " + temp->text(), written.error());
        return {};
    }
    const Path& script = *written;
    host::log_step("write script " + script.text(), "ok");
    const std::array<std::wstring, 5> arguments{L"-NoProfile", L"-ExecutionPolicy", L"Bypass",
                                                L"-File", script.native()};
    // The exit status and the error text are only logged: what the script did is read back.
    host::Result<host::ToolRun> ran =
        machine.processes.run_tool(host::powershell_path(), arguments, host::ToolWindow::hidden);
    ScriptRun run;
    if (!ran) {
        host::log_step("run powershell", ran.error());
    } else {
        run = {.ran = true, .exit_code = ran->exit_code, .errors = one_line(ran->errors)};
        host::log_step("run powershell", "exit status " + std::to_string(run.exit_code),
                       run.errors);
    }
    // A script left behind holds only what the uninstall entry shows anyway.
    host::log_step("delete script", files.delete_file(script));
    return run;
}

}  // namespace

IntegrationOutcome run_shell_integration(const ShellIntegration& request) {
    Path menu = start_menu_folder(request.appdata);
    host::Machine& machine = request.machine;
    host::Files& files = machine.files;
    // Without a Desktop folder or a home folder there is no desktop shortcut to make.
    const Place desktop = desktop_shortcut(machine.environment);
    if (!desktop && request.desktop) host::log_step("desktop shortcut", "left out", desktop.error());
    host::Result<std::uint64_t> size = files.size(request.installed_program);
    PostInstallScriptInputs inputs{
        .installed_program = request.installed_program,
        .icon_file = request.icon_file,
        .install_dir = request.install_dir,
        .desktop_shortcut = desktop ? *desktop : Path(),
        .start_menu_shortcut = menu / product::kShortcutFile.wtext(),
        .uninstall_shortcut = menu / product::kUninstallShortcutFile.wtext(),
        .desktop = request.desktop && desktop.has_value(),
        .start_menu = request.start_menu,
        .version = std::string(product::kVersion.text()),
        .estimated_size = estimated_size_kib(size ? std::optional(*size) : std::nullopt),
        .web_address = TESSARINE_WEB_ADDRESS,
        .install_date = utf8_from_wide(request.install_date),
    };
    // The shortcuts of both ways need the folder.
    if (request.start_menu) {
        host::log_step("start menu folder " + menu.text(), host::make_folders(menu, files));
    }
    IntegrationOutcome outcome;
    if (!request.skip_registry) {
        const std::wstring date_before =
            request.install_date.empty() ? host::local_date_digits() : request.install_date;
        const ScriptRun script = run_post_install_script(inputs, machine);
        const std::wstring date =
            request.install_date.empty() ? host::local_date_digits() : request.install_date;
        outcome = finish_integration(integration_plan(inputs, date, date_before), script,
                                     machine.registry, machine.shell);
    }
    add_missing_files(outcome, request.missing_files);
    // A desktop shortcut asked for that has no Desktop to go to is missing like any other.
    if (!request.skip_registry && request.desktop && !desktop) {
        outcome.items.push_back({IntegrationPart::desktop_shortcut, "desktop shortcut",
                                 ItemWay::none, desktop.error().text()});
    }
    for (const LogLine& line : integration_log(outcome)) {
        host::log_step(line.step, line.outcome, line.detail);
    }
    return outcome;
}

}  // namespace tessarine

#include <array>

#include "base/text.h"
#include "host/log.h"
#include "host/machine.h"
#include "host/process.h"
#include "page/app_window.h"
#include "setup/folder_picker.h"

namespace tessarine {
namespace {

std::string words(const host::Error& error) {
    return std::string(error.operation) + ": " + error.text();
}

}  // namespace

PowerShellDialogRun MachineFolderDialogs::run_powershell_dialog() {
    const std::array<std::wstring, 6> arguments{
        L"-NoProfile", L"-STA",     L"-ExecutionPolicy",
        L"Bypass",     L"-Command", wide_from_utf8(kFolderDialogScript)};
    host::Result<host::ToolRun> run =
        machine_.processes.run_tool(host::powershell_path(), arguments, host::ToolWindow::hidden);
    if (!run) return {.not_started = words(run.error())};
    return {.started = true,
            .output = std::move(run->output),
            .exit_code = run->exit_code,
            .errors = std::move(run->errors)};
}

SystemDialogAnswer MachineFolderDialogs::show_system_dialog() {
    // Owned by the page's window, the dialog stays in front of it and keeps it from input.
    host::Result<std::optional<std::wstring>> shown = machine_.shell.show_folder_dialog(
        wide_from_utf8(kFolderDialogTitle), find_app_window());
    using End = SystemDialogAnswer::End;
    if (!shown) return {.end = End::failed, .failure = words(shown.error())};
    if (!*shown) return {.end = End::cancelled};
    return {.end = End::chosen, .folder = **shown};
}

void MachineFolderDialogs::log(std::string_view step, std::string_view outcome,
                               std::string_view detail) {
    host::log_step(step, outcome, detail);
}

}  // namespace tessarine

#include <array>

#include "base/text.h"
#include "host/log.h"
#include "host/process.h"
#include "host/shell.h"
#include "page/app_window.h"
#include "setup/folder_picker.h"

namespace tessarine {
namespace {

class SystemFolderDialogs final : public FolderDialogs {
public:
    PowerShellDialogRun run_powershell_dialog() override {
        const std::array<std::wstring, 6> arguments{
            L"-NoProfile", L"-STA",     L"-ExecutionPolicy",
            L"Bypass",     L"-Command", wide_from_utf8(kFolderDialogScript)};
        host::Result<host::ToolRun> run =
            host::run_tool(host::powershell_path(), arguments, host::ToolWindow::hidden);
        if (!run) return {.not_started = words(run.error())};
        return {.started = true,
                .output = std::move(run->output),
                .exit_code = run->exit_code,
                .errors = std::move(run->errors)};
    }
    SystemDialogAnswer show_system_dialog() override {
        // Owned by the page's window, the dialog stays in front of it and keeps it from input.
        host::Result<std::optional<std::wstring>> shown =
            host::show_folder_dialog(wide_from_utf8(kFolderDialogTitle), find_app_window());
        using End = SystemDialogAnswer::End;
        if (!shown) return {.end = End::failed, .failure = words(shown.error())};
        if (!*shown) return {.end = End::cancelled};
        return {.end = End::chosen, .folder = **shown};
    }
    void log(std::string_view step, std::string_view outcome, std::string_view detail) override {
        host::log_step(step, outcome, detail);
    }

private:
    static std::string words(const host::Error& error) {
        return std::string(error.operation) + ": " + error.text();
    }
};

}  // namespace

FolderDialogs& system_folder_dialogs() {
    static SystemFolderDialogs dialogs;
    return dialogs;
}

}  // namespace tessarine

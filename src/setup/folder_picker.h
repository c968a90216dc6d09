// The folder dialog behind POST /api/setup/pick-folder: the Windows folder dialog through
// PowerShell, and, where that cannot run, the system's own folder dialog shown by the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessarine::host {
struct Machine;  // host/machine.h, which the fuzzers' compiler cannot build
}  // namespace tessarine::host

namespace tessarine {

inline constexpr std::string_view kFolderDialogScript =
    "Add-Type -AssemblyName System.Windows.Forms; $f = New-Object System.Windows.Forms.Form; "
    "$f.TopMost = $true; $d = New-Object System.Windows.Forms.FolderBrowserDialog; "
    "$d.Description = 'Choose folder for Tessarine'; $d.ShowNewFolderButton = $true; "
    "if ($d.ShowDialog($f) -eq 'OK') { [Console]::Out.Write($d.SelectedPath) }";

// The dialog's title, the same in both ways.
inline constexpr std::string_view kFolderDialogTitle = "Choose folder for Tessarine";

// What PowerShell gave for its dialog: whether it started (else the system's words for why not),
// and what it wrote and how it exited.
struct PowerShellDialogRun {
    bool started = false;
    std::string not_started{};  // the failing call and the system's words
    std::string output{};       // its standard output's bytes
    std::uint32_t exit_code = 0;
    std::string errors{};  // its standard error's bytes
};

// How the system's folder dialog ended.
struct SystemDialogAnswer {
    enum class End { chosen, cancelled, failed };
    End end = End::cancelled;
    std::wstring folder{};  // chosen: the folder's path
    std::string failure{};  // failed: the failing call and the system's words
};

// The two dialogs and the step log: the system's, or a test's.
class FolderDialogs {
public:
    virtual ~FolderDialogs() = default;
    // PowerShell with kFolderDialogScript, hidden, waited for until the dialog has closed.
    [[nodiscard]] virtual PowerShellDialogRun run_powershell_dialog() = 0;
    // The system's folder dialog, owned by the page's window where one is found.
    [[nodiscard]] virtual SystemDialogAnswer show_system_dialog() = 0;
    virtual void log(std::string_view step, std::string_view outcome, std::string_view detail) = 0;
};

// Why the PowerShell dialog could not run, or nothing when it did: it wrote a folder, or it exited
// with status 0 and wrote no error text (the user's Cancel). PowerShell not started, a non-zero
// exit status without a folder, or an error text without a folder is a dialog that never showed.
[[nodiscard]] std::optional<std::string> powershell_dialog_problem(const PowerShellDialogRun& run);

// Shows the PowerShell dialog, and the system's when that one could not run. Gives what the
// dialog gave as UTF-8 bytes: the chosen folder, or nothing when it was cancelled or no dialog
// could be shown. Returns only after the dialog has closed.
std::string pick_folder(FolderDialogs& dialogs);

// The machine's dialogs (PowerShell's, and the shell's) and the step log.
class MachineFolderDialogs final : public FolderDialogs {
public:
    explicit MachineFolderDialogs(host::Machine& machine) : machine_(machine) {}
    PowerShellDialogRun run_powershell_dialog() override;
    SystemDialogAnswer show_system_dialog() override;
    void log(std::string_view step, std::string_view outcome, std::string_view detail) override;

private:
    host::Machine& machine_;
};

// The picker reply body for what the dialog wrote: {"path":"..."}.
std::string pick_folder_reply_body(std::string_view dialog_output);

}  // namespace tessarine

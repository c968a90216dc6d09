// The Windows folder dialog, shown through PowerShell.
#pragma once

#include <string>
#include <string_view>

namespace tessarine {

inline constexpr std::string_view kFolderDialogScript =
    "Add-Type -AssemblyName System.Windows.Forms; $f = New-Object System.Windows.Forms.Form; "
    "$f.TopMost = $true; $d = New-Object System.Windows.Forms.FolderBrowserDialog; "
    "$d.Description = 'Choose folder for Tessarine'; $d.ShowNewFolderButton = $true; "
    "if ($d.ShowDialog($f) -eq 'OK') { [Console]::Out.Write($d.SelectedPath) }";

// Shows the dialog and gives what it wrote: the chosen folder's bytes, or nothing when it was
// cancelled or PowerShell could not be started. Returns only after the dialog has closed.
std::string pick_folder();

// The picker reply body for what the dialog wrote: {"path":"..."}.
std::string pick_folder_reply_body(std::string_view dialog_output);

}  // namespace tessarine

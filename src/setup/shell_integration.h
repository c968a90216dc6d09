// Shortcuts, the uninstall entry and the file association: made by one hidden PowerShell script,
// read back, and what is missing then made by the program itself.
#pragma once

#include <string>
#include <vector>

#include "base/path.h"
#include "host/machine.h"
#include "setup/integration.h"
#include "storage/program_files.h"

namespace tessarine {

struct ShellIntegration {
    Path installed_program;
    Path icon_file;
    Path install_dir;
    bool desktop = false;
    bool start_menu = false;
    bool skip_registry = false;
    Path appdata;  // the value read at start-up
    // The install date to keep (a repair's, from the entry); empty: today's.
    std::wstring install_date{};
    // The files, the registry, the shell and PowerShell of the machine installed on.
    host::Machine& machine;
    // The icon and loader files that could not be placed: missing items of the outcome.
    std::vector<PlaceFailure> missing_files{};
};

// Makes the Start-menu folder when asked (also with skip_registry), then, unless skip_registry is
// set: writes the post-install script to the temporary folder, runs it to its end and deletes it;
// reads back each item it was to make; makes each that is missing or different with the registry
// API and the shell link, and reads it back again (finish_integration). Each step and each item
// goes to the step log. With skip_registry nothing is asked for, and the outcome says so, but
// for the missing files, which are named whatever was asked.
[[nodiscard]] IntegrationOutcome run_shell_integration(const ShellIntegration& request);

}  // namespace tessarine

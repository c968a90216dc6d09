#include <array>

#include "host/process.h"
#include "setup/folder_picker.h"
#include "storage/text.h"

namespace tessarine {

std::string pick_folder() {
    const std::array<std::wstring, 6> arguments{L"-NoProfile", L"-STA", L"-ExecutionPolicy",
                                                L"Bypass",     L"-Command",
                                                wide_from_utf8(kFolderDialogScript)};
    host::ToolRun run = host::run_tool(host::powershell_path(), arguments, host::ToolWindow::hidden);
    return run.output;
}

}  // namespace tessarine

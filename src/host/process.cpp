#include "host/process.h"

#include <vector>

#include "base/windows_path.h"
#include "host/files.h"
#include "host/system.h"

namespace tessarine::host {

Path powershell_path() {
    return system_directory() / L"WindowsPowerShell" / L"v1.0" / L"powershell.exe";
}
Path reg_path() { return system_directory() / L"reg.exe"; }
Path cmd_path() { return system_directory() / L"cmd.exe"; }

std::optional<Path> search_program(std::wstring_view file_name) {
    std::vector<Path> folders{system_directory()};
    if (auto windows = windows_directory()) folders.push_back(*windows);
    if (auto path = environment_variable(L"PATH")) {
        std::wstring_view rest = *path;
        while (!rest.empty()) {
            std::size_t end = rest.find(L';');
            std::wstring_view folder = rest.substr(0, end);
            // A quoted entry is allowed in PATH; an empty one would mean the current folder.
            if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') {
                folder = folder.substr(1, folder.size() - 2);
            }
            if (!folder.empty() && is_full_windows_path(Path(folder))) {
                folders.emplace_back(folder);
            }
            if (end == std::wstring_view::npos) break;
            rest.remove_prefix(end + 1);
        }
    }
    for (const auto& folder : folders) {
        Path candidate = folder / file_name;
        if (kind_of(candidate, system_files()) == Kind::file) return candidate;
    }
    return std::nullopt;
}

}  // namespace tessarine::host

// The process's environment in the native build, for the tests of the portable courses. There is
// no system or Windows folder here: the tools that live there are never found.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "base/text.h"
#include "host/files.h"
#include "host/system.h"

namespace tessarine::host {

std::optional<std::wstring> environment_variable(std::wstring_view name) {
    const char* value = std::getenv(utf8_from_wide(name).c_str());
    if (value == nullptr) return std::nullopt;
    return wide_from_utf8(value);
}

Path temp_directory() {
    if (auto folder = environment_variable(L"TMPDIR"); folder && !folder->empty()) return Path(*folder);
    return Path(L"/tmp/");
}

Path system_directory() { return Path(L"/nonexistent-system-folder"); }

Result<Path> windows_directory() {
    return std::unexpected(Error{"GetSystemWindowsDirectoryW", code::path_not_found});
}

Result<Path> running_program_path() {
    std::string buffer(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) {
        return std::unexpected(Error{"readlink", code::file_not_found});
    }
    buffer.resize(static_cast<std::size_t>(n));
    return Path::from_text(buffer);
}

// The running program's file, by its inode, and its bytes: read through /proc/self/exe, which
// follows a rename as the Windows build's handle does.
void hold_running_program() {}

Result<std::string> running_program_bytes() {
    return system_files().read(Path::from_text("/proc/self/exe"));
}

Result<FileIdentity> running_program_identity() {
    struct stat own {};
    if (stat("/proc/self/exe", &own) != 0)
        return std::unexpected(Error{"stat", code::file_not_found});
    return FileIdentity{static_cast<std::uint32_t>(own.st_dev),
                        static_cast<std::uint64_t>(own.st_ino)};
}

Result<bool> is_running_program(const Path& file) {
    Result<FileIdentity> own = running_program_identity();
    if (!own) return std::unexpected(own.error());
    struct stat other {};
    std::string name = file.text();
    std::ranges::replace(name, '\\', '/');  // the Windows separator a path joins with
    if (stat(name.c_str(), &other) != 0) {
        return std::unexpected(Error{"stat", code::file_not_found});
    }
    return *own == FileIdentity{static_cast<std::uint32_t>(other.st_dev),
                                static_cast<std::uint64_t>(other.st_ino)};
}

std::vector<std::string> argument_list() { return {}; }

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(getpid()); }

// The native build runs no deployment tool's course: it is always a user's own.
Result<RunningAccount> running_account() { return RunningAccount{.local_system = false, .session = 1}; }

bool is_local_system_sid(const void*) { return false; }

void restrict_dll_search() {}

std::wstring local_date_digits() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char digits[40];
    std::snprintf(digits, sizeof digits, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return wide_from_utf8(digits);
}

// The native build's courses speak English.
std::string user_interface_language() { return "en"; }

}  // namespace tessarine::host

#include "base/text.h"
#include "host/command_line.h"
#include "host/grow.h"
#include "host/handles.h"
#include "host/system_dll.h"
#include "host/system.h"
#include "host/windows.h"

namespace tessarine::host {
namespace {

// A path from a call that gives the number of units written without the terminator, a value >=
// size when the buffer was too small, or 0 on failure.
template <typename Call>
Result<std::wstring> grow_and_fill(std::string_view operation, Call call) {
    return grow_until_fits(260, 32768, Error{operation, ERROR_INSUFFICIENT_BUFFER},
                           [&](std::wstring& buffer) {
                               const DWORD n = call(buffer.data(), static_cast<DWORD>(buffer.size()));
                               return fill_by_length(n, buffer.size(), operation);
                           });
}

}  // namespace

std::string user_interface_language() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
    const int n = LCIDToLocaleName(locale, name, LOCALE_NAME_MAX_LENGTH, 0);
    if (n <= 1) return {};
    return utf8_from_wide(std::wstring_view(name, static_cast<std::size_t>(n - 1)));
}

std::optional<std::wstring> environment_variable(std::wstring_view name) {
    std::wstring key(name);
    SetLastError(ERROR_SUCCESS);
    DWORD needed = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
    if (needed == 0) {
        // Zero is also the answer for a variable that exists with an empty value.
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::wstring();
    }
    std::wstring value(needed, L'\0');
    DWORD n = GetEnvironmentVariableW(key.c_str(), value.data(), needed);
    if (n >= needed) return std::nullopt;
    value.resize(n);
    return value;
}

Path temp_directory() {
    // GetTempPathW reports the length it needs including the terminator when the buffer is short.
    auto path = grow_and_fill(
        "GetTempPathW", [](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
    return path ? Path(*path) : Path(L"C:\\Windows\\Temp\\");
}

Path system_directory() {
    auto path = grow_and_fill("GetSystemDirectoryW", [](wchar_t* buffer, DWORD size) {
        return GetSystemDirectoryW(buffer, size);
    });
    return path ? Path(*path) : Path(L"C:\\Windows\\System32");
}

Result<Path> windows_directory() {
    auto path = grow_and_fill("GetSystemWindowsDirectoryW", [](wchar_t* buffer, DWORD size) {
        return GetSystemWindowsDirectoryW(buffer, size);
    });
    if (!path) return std::unexpected(path.error());
    return Path(*path);
}

Result<Path> running_program_path() {
    // GetModuleFileNameW truncates silently and returns the buffer size when the path is longer.
    auto path = grow_and_fill("GetModuleFileNameW", [](wchar_t* buffer, DWORD size) {
        return GetModuleFileNameW(nullptr, buffer, size);
    });
    if (!path) return std::unexpected(path.error());
    return Path(*path);
}

namespace {

// The running executable, opened once: nothing else shares our view of it after a rename.
const FileHandle& running_program_handle() {
    static const FileHandle handle = [] {
        Result<Path> path = running_program_path();
        if (!path) return FileHandle();
        return FileHandle(CreateFileW(path->c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }();
    return handle;
}

Result<FileIdentity> identity_of(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) {
        return std::unexpected(last_error("GetFileInformationByHandle"));
    }
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace

void hold_running_program() { (void)running_program_handle(); }

Result<std::string> running_program_bytes() {
    const FileHandle& file = running_program_handle();
    if (!file) return std::unexpected(Error{"CreateFileW", ERROR_INVALID_HANDLE});
    std::string bytes;
    char buffer[65536];
    OVERLAPPED at{};
    while (true) {
        // Each read says where, so that the handle's own position never matters.
        at.Offset = static_cast<DWORD>(bytes.size());
        at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(bytes.size()) >> 32);
        DWORD n = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &n, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF) return bytes;
            return std::unexpected(last_error("ReadFile"));
        }
        if (n == 0) return bytes;
        bytes.append(buffer, n);
    }
}

Result<FileIdentity> running_program_identity() {
    const FileHandle& running = running_program_handle();
    if (!running) return std::unexpected(Error{"CreateFileW", ERROR_INVALID_HANDLE});
    return identity_of(running.get());
}

Result<bool> is_running_program(const Path& file) {
    const FileHandle& running = running_program_handle();
    if (!running) return std::unexpected(Error{"CreateFileW", ERROR_INVALID_HANDLE});
    FileHandle other(CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!other) return std::unexpected(last_error("CreateFileW"));
    Result<FileIdentity> mine = identity_of(running.get());
    if (!mine) return std::unexpected(mine.error());
    Result<FileIdentity> theirs = identity_of(other.get());
    if (!theirs) return std::unexpected(theirs.error());
    return *mine == *theirs;
}

std::vector<std::string> argument_list() {
    std::vector<std::string> arguments;
    for (const std::wstring& argument : split_command_line(GetCommandLineW())) {
        arguments.push_back(utf8_from_wide(argument));
    }
    return arguments;
}

std::uint32_t current_process_id() { return GetCurrentProcessId(); }

namespace {

using GetTokenInformationFn = BOOL(WINAPI*)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);
using IsWellKnownSidFn = BOOL(WINAPI*)(PSID, WELL_KNOWN_SID_TYPE);

// advapi32.dll is loaded by the courses that ask who runs them only.
HMODULE advapi32() {
    static const HMODULE dll = system_dll(L"advapi32.dll");
    return dll;
}

}  // namespace

bool is_local_system_sid(const void* sid) {
    auto is_well_known = function_of<IsWellKnownSidFn>(advapi32(), "IsWellKnownSid");
    return sid != nullptr && is_well_known != nullptr &&
           is_well_known(const_cast<void*>(sid), WinLocalSystemSid);
}

Result<RunningAccount> running_account() {
    auto get = function_of<GetTokenInformationFn>(advapi32(), "GetTokenInformation");
    if (get == nullptr) return std::unexpected(last_error("GetProcAddress"));
    // The process's own token, as a pseudo handle that is not closed.
    const HANDLE token = GetCurrentProcessToken();
    // TOKEN_USER holds its SID after the structure; the first call says how much room it takes.
    DWORD size = 0;
    (void)get(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(std::max<DWORD>(size, sizeof(TOKEN_USER)));
    if (!get(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size)) {
        return std::unexpected(last_error("GetTokenInformation"));
    }
    DWORD session = 0;
    if (!get(token, TokenSessionId, &session, sizeof session, &size)) {
        return std::unexpected(last_error("GetTokenInformation"));
    }
    const auto* token_user = reinterpret_cast<const TOKEN_USER*>(user.data());
    return RunningAccount{.local_system = is_local_system_sid(token_user->User.Sid),
                          .session = session};
}

std::wstring local_date_digits() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return wide_from_utf8(decimal_digits(now.wYear, 4) + decimal_digits(now.wMonth, 2) +
                          decimal_digits(now.wDay, 2));
}

void restrict_dll_search() { SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

}  // namespace tessarine::host

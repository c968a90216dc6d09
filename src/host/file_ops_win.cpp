#include "host/file_ops.h"

#include "host/windows.h"
#include "storage/text.h"

namespace tessarine::host {
namespace {

OsError last_error() { return OsError{GetLastError()}; }

}  // namespace

std::string OsError::text() const {
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring message = n > 0 ? std::wstring(buffer, n) : std::wstring();
    if (buffer != nullptr) LocalFree(buffer);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
        message.pop_back();
    }
    return utf8_from_wide(message) + " (os error " + std::to_string(code) + ")";
}

std::optional<OsError> create_directories(const std::filesystem::path& folder) {
    if (folder.empty()) return std::nullopt;
    if (CreateDirectoryW(folder.c_str(), nullptr)) return std::nullopt;
    OsError error = last_error();
    if (error.code == ERROR_ALREADY_EXISTS) {
        DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return std::nullopt;
        }
        return error;
    }
    if (error.code != ERROR_PATH_NOT_FOUND) return error;
    std::filesystem::path parent = folder.parent_path();
    if (parent.empty() || parent == folder) return error;
    if (auto parent_error = host::create_directories(parent)) return parent_error;
    if (CreateDirectoryW(folder.c_str(), nullptr)) return std::nullopt;
    error = last_error();
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (error.code == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return std::nullopt;
    }
    return error;
}

std::optional<OsError> copy_file_replacing(const std::filesystem::path& from,
                                           const std::filesystem::path& to) {
    if (CopyFileW(from.c_str(), to.c_str(), FALSE)) return std::nullopt;
    return last_error();
}

std::optional<std::uint64_t> file_size(const std::filesystem::path& file) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace tessarine::host

#include <algorithm>

#include "host/files.h"
#include "host/grow.h"
#include "host/handles.h"
#include "host/windows.h"

namespace tessarine::host {
namespace {

bool is_folder(const Path& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Entry entry_for(DWORD attributes) {
    return {(attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0};
}

Result<> write_with(const Path& path, std::string_view bytes, DWORD disposition) {
    FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::unexpected(last_error("CreateFileW"));
    while (!bytes.empty()) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) {
            return std::unexpected(last_error("WriteFile"));
        }
        bytes.remove_prefix(written);
    }
    return {};
}

// Looks at each entry's FILE_ATTRIBUTE_REPARSE_POINT, so that a walk can tell a link from its
// target and never enters a junction.
class WindowsFiles final : public Files {
public:
    Result<Kind> kind(const Path& path) override {
        // CreateFileW with FILE_FLAG_BACKUP_SEMANTICS opens through links, folders included,
        // which GetFileAttributesW would not follow.
        FileHandle handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!handle) {
            Error error = last_error("CreateFileW");
            if (is_not_found(error)) return Kind::missing;
            return std::unexpected(error);
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(handle.get(), &info)) {
            return std::unexpected(last_error("GetFileInformationByHandle"));
        }
        return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::folder : Kind::file;
    }

    Result<Entry> entry(const Path& path) override {
        DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return std::unexpected(last_error("GetFileAttributesW"));
        }
        return entry_for(attributes);
    }

    Result<> list(const Path& folder, const std::function<void(const Listed&)>& each) override {
        WIN32_FIND_DATAW data;
        std::wstring pattern = folder.native();
        if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
        pattern += L'*';
        FindHandle find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH));
        if (!find) return std::unexpected(last_error("FindFirstFileExW"));
        do {
            std::wstring_view name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const Entry entry = entry_for(data.dwFileAttributes);
            each({name, entry.folder, entry.link});
        } while (FindNextFileW(find.get(), &data));
        // The listing ends with ERROR_NO_MORE_FILES; any other code stopped it part of the way.
        if (Error stopped = last_error("FindNextFileW"); stopped.code != ERROR_NO_MORE_FILES) {
            return std::unexpected(stopped);
        }
        return {};
    }

    Result<> make_folder(const Path& folder) override {
        if (CreateDirectoryW(folder.c_str(), nullptr)) return {};
        Error error = last_error("CreateDirectoryW");
        if (error.code == ERROR_ALREADY_EXISTS && is_folder(folder)) return {};
        return std::unexpected(error);
    }

    Result<> make_new_folder(const Path& folder) override {
        if (CreateDirectoryW(folder.c_str(), nullptr)) return {};
        return std::unexpected(last_error("CreateDirectoryW"));
    }

    Result<> rename(const Path& from, const Path& to) override {
        if (MoveFileExW(from.c_str(), to.c_str(), 0)) return {};
        return std::unexpected(last_error("MoveFileExW"));
    }

    Result<> copy(const Path& from, const Path& to) override {
        if (CopyFileW(from.c_str(), to.c_str(), FALSE)) return {};
        return std::unexpected(last_error("CopyFileW"));
    }

    Result<> write(const Path& file, std::string_view bytes) override {
        return write_with(file, bytes, CREATE_ALWAYS);
    }

    Result<> write_new(const Path& file, std::string_view bytes) override {
        return write_with(file, bytes, CREATE_NEW);
    }

    Result<std::string> read(const Path& path) override {
        FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return std::unexpected(last_error("CreateFileW"));
        std::string bytes;
        char buffer[16384];
        DWORD n = 0;
        while (true) {
            if (!ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) {
                return std::unexpected(last_error("ReadFile"));
            }
            if (n == 0) return bytes;
            bytes.append(buffer, n);
        }
    }

    Result<std::uint64_t> size(const Path& file) override {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) {
            return std::unexpected(last_error("GetFileAttributesExW"));
        }
        return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }

    Result<> delete_file(const Path& file) override {
        if (DeleteFileW(file.c_str())) return {};
        Error error = last_error("DeleteFileW");
        if (error.code != ERROR_ACCESS_DENIED) return std::unexpected(error);
        // A read-only file is still ours to remove.
        DWORD attributes = GetFileAttributesW(file.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) {
            return std::unexpected(error);
        }
        if (!SetFileAttributesW(file.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})) {
            return std::unexpected(error);
        }
        if (DeleteFileW(file.c_str())) return {};
        return std::unexpected(last_error("DeleteFileW"));
    }

    Result<Path> final_path(const Path& path) override {
        // Opening a folder takes FILE_FLAG_BACKUP_SEMANTICS; no access is asked for.
        FileHandle file(CreateFileW(path.c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!file) return std::unexpected(last_error("CreateFileW"));
        Result<std::wstring> buffer = grow_until_fits(
            MAX_PATH, 32768 * 2, Error{"GetFinalPathNameByHandleW", ERROR_INSUFFICIENT_BUFFER},
            [&](std::wstring& text) {
                const DWORD n = GetFinalPathNameByHandleW(
                    file.get(), text.data(), static_cast<DWORD>(text.size()), VOLUME_NAME_DOS);
                return fill_by_length(n, text.size(), "GetFinalPathNameByHandleW");
            });
        if (!buffer) return std::unexpected(buffer.error());
        // "\\?\C:\x" and "\\?\UNC\server\share\x" in their usual forms.
        if (buffer->starts_with(L"\\\\?\\UNC\\")) return Path(L"\\\\" + buffer->substr(8));
        if (buffer->starts_with(L"\\\\?\\")) return Path(buffer->substr(4));
        return Path(std::move(*buffer));
    }

    Result<> remove_folder(const Path& folder) override {
        if (RemoveDirectoryW(folder.c_str())) return {};
        return std::unexpected(last_error("RemoveDirectoryW"));
    }
};

}  // namespace

Files& system_files() {
    static WindowsFiles files;
    return files;
}

}  // namespace tessarine::host

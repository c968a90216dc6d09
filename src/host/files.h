// The file system as the program sees it: one interface for every file operation, the platform's
// own or a test's. Paths stay wide from the caller to the call; every failure carries the call's
// name and the system's code (Windows' codes, which the native build's implementation maps its
// own onto), so that a caller can log why.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/path.h"
#include "host/error.h"

namespace tessarine::host {

// What a path names.
enum class Kind { missing, file, folder, other };

// An entry itself, links not followed.
struct Entry {
    bool folder = false;
    bool link = false;  // a symbolic link, junction or other reparse point
};

// An entry as a listing gives it: its name as the file system spells it, valid during the call.
struct Listed {
    std::wstring_view name;
    bool folder = false;
    bool link = false;
};

class Files {
public:
    virtual ~Files() = default;
    // What the path names with links followed; missing when nothing is there.
    [[nodiscard]] virtual Result<Kind> kind(const Path& path) = 0;
    // The entry itself, links not followed; fails when nothing is there.
    [[nodiscard]] virtual Result<Entry> entry(const Path& path) = 0;
    // Calls `each` for every entry of the folder but "." and "..", giving each one's kind with its
    // name, so that nothing is queried twice. Fails when the folder cannot be listed.
    [[nodiscard]] virtual Result<> list(const Path& folder,
                                        const std::function<void(const Listed&)>& each) = 0;
    // Makes one folder, its parent being there; a folder that is there already is fine.
    [[nodiscard]] virtual Result<> make_folder(const Path& folder) = 0;
    // Makes one folder that was not there: anything of that name (a folder, a file or a link)
    // fails it as a name taken (is_name_taken), so that two callers never get the same folder.
    [[nodiscard]] virtual Result<> make_new_folder(const Path& folder) = 0;
    // Renames a file or folder within its volume, never replacing what is at `to`. A running
    // program or a loaded library can be renamed although it cannot be deleted or written.
    [[nodiscard]] virtual Result<> rename(const Path& from, const Path& to) = 0;
    // Copies the file's bytes over `to`, replacing a file that is there.
    [[nodiscard]] virtual Result<> copy(const Path& from, const Path& to) = 0;
    // Creates or truncates the file and writes the bytes.
    [[nodiscard]] virtual Result<> write(const Path& file, std::string_view bytes) = 0;
    // Creates the file with the bytes only when no file of that name exists: one that is there
    // fails as a name taken and keeps its bytes.
    [[nodiscard]] virtual Result<> write_new(const Path& file, std::string_view bytes) = 0;
    // The whole file's bytes.
    [[nodiscard]] virtual Result<std::string> read(const Path& file) = 0;
    // The file's size in bytes.
    [[nodiscard]] virtual Result<std::uint64_t> size(const Path& file) = 0;
    // Deletes a file; a read-only one too.
    [[nodiscard]] virtual Result<> delete_file(const Path& file) = 0;
    // Removes an empty folder, or a folder link without entering it.
    [[nodiscard]] virtual Result<> remove_folder(const Path& folder) = 0;
    // The full path of what `path` names, with every link on the way to it followed. The base
    // fails (not_supported): a file system that cannot tell gives no such path, and its callers
    // go by the path as it is named.
    [[nodiscard]] virtual Result<Path> final_path(const Path& path);
};

// The platform's file system.
Files& system_files();

// What the path names with links followed; missing also when it cannot be looked at.
[[nodiscard]] Kind kind_of(const Path& path, Files& files);

// Makes the folder and every missing ancestor; a folder that is there already is fine. A path that
// ends in a device name (NUL, CON, COM1...) names the device wherever it lies, so that making it
// "succeeds" with no folder there: that fails as directory_invalid.
[[nodiscard]] Result<> make_folders(const Path& folder, Files& files);

// Creates a new file with the bytes in `folder`, under the first name that no file has yet of
// `name_for(0)`, `name_for(1)`... (at most 100), each tried with write_new, so that the file is
// this call's alone. Gives its path.
[[nodiscard]] Result<Path> write_new_file_in(
    const Path& folder, const std::function<Path(std::uint32_t attempt)>& name_for,
    std::string_view bytes, Files& files);

// Whether the failure says that the name is taken already (ERROR_ALREADY_EXISTS,
// ERROR_FILE_EXISTS).
[[nodiscard]] bool is_name_taken(const Error& error);
// Whether the failure says that there is nothing at the path or its folder is missing
// (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND).
[[nodiscard]] bool is_not_found(const Error& error);

// The system's codes that the file operations' callers tell apart.
namespace code {
inline constexpr std::uint32_t file_not_found = 2;    // ERROR_FILE_NOT_FOUND
inline constexpr std::uint32_t path_not_found = 3;    // ERROR_PATH_NOT_FOUND
inline constexpr std::uint32_t access_denied = 5;     // ERROR_ACCESS_DENIED
inline constexpr std::uint32_t not_supported = 50;    // ERROR_NOT_SUPPORTED
inline constexpr std::uint32_t file_exists = 80;      // ERROR_FILE_EXISTS
inline constexpr std::uint32_t invalid_name = 123;    // ERROR_INVALID_NAME
inline constexpr std::uint32_t already_exists = 183;  // ERROR_ALREADY_EXISTS
inline constexpr std::uint32_t directory_invalid = 267;  // ERROR_DIRECTORY
}  // namespace code

}  // namespace tessarine::host

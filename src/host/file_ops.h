// The program's file operations, over Win32. Paths stay wide from the caller to the call; every
// failure carries the call's name and the system's code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/error.h"

namespace tessarine::host {

// Creates the folder and every missing ancestor; an existing folder is fine.
[[nodiscard]] Result<> create_directories(const std::filesystem::path& folder);

// Copies the file's bytes over `to`, replacing a file that is there.
[[nodiscard]] Result<> copy_file_replacing(const std::filesystem::path& from,
                                           const std::filesystem::path& to);

// The file's size in bytes.
[[nodiscard]] Result<std::uint64_t> file_size(const std::filesystem::path& file);

// The whole file's bytes.
[[nodiscard]] Result<std::string> read_file_bytes(const std::filesystem::path& path);

// Creates or truncates the file and writes the bytes.
[[nodiscard]] Result<> write_file_bytes(const std::filesystem::path& path, std::string_view bytes);

// Creates the file with the bytes only when no file of that name exists (CREATE_NEW): a file that
// is there fails with ERROR_FILE_EXISTS and keeps its bytes.
[[nodiscard]] Result<> write_new_file(const std::filesystem::path& path, std::string_view bytes);

// Creates a new file with the bytes in `folder`, under the first name that no file has yet of
// `name_for(0)`, `name_for(1)`... (at most 100), each tried with CREATE_NEW, so that the file is
// this call's alone. Gives its path.
[[nodiscard]] Result<std::filesystem::path> write_new_file_in(
    const std::filesystem::path& folder,
    const std::function<std::filesystem::path(std::uint32_t attempt)>& name_for,
    std::string_view bytes);

// Deletes a file; a read-only one too.
[[nodiscard]] Result<> delete_file(const std::filesystem::path& file);

// Renames a file or folder within its volume, never replacing what is at `to`. A running program
// or a loaded library can be renamed although it cannot be deleted or written.
[[nodiscard]] Result<> rename_file(const std::filesystem::path& from,
                                   const std::filesystem::path& to);

// Whether the failure says that the name is taken already (ERROR_ALREADY_EXISTS,
// ERROR_FILE_EXISTS).
[[nodiscard]] bool is_name_taken(const Error& error);
// Whether the failure says that there is nothing at the path or its folder is missing
// (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND).
[[nodiscard]] bool is_not_found(const Error& error);

enum class Kind { missing, file, folder };
// What the path names, links followed; missing also when it cannot be looked at.
[[nodiscard]] Kind kind_of(const std::filesystem::path& path);

}  // namespace tessarine::host

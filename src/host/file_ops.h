// File operations whose failures reach the user with the system's own words.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessarine::host {

struct OsError {
    std::uint32_t code = 0;
    // The system's message for the code, without its line break, then " (os error N)".
    std::string text() const;
};

// Creates the folder and every missing ancestor; an existing folder is fine.
std::optional<OsError> create_directories(const std::filesystem::path& folder);

// Copies the file's bytes over `to`, replacing a file that is there.
std::optional<OsError> copy_file_replacing(const std::filesystem::path& from,
                                           const std::filesystem::path& to);

// The file's size in bytes, or nothing when it cannot be read.
std::optional<std::uint64_t> file_size(const std::filesystem::path& file);

}  // namespace tessarine::host

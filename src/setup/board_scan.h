// Counting the boards that already lie in a folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace tessarine {

// A board file: a regular file (links followed) whose extension is exactly "tessarine".
bool is_board_file(const std::filesystem::directory_entry& entry);

// The board files in `folder` and in each of its subfolders, one level deep. Top-level entries
// whose names begin with a full stop are skipped altogether (so `.backups` is never counted).
// Anything that cannot be looked at counts 0.
std::uint64_t count_boards(const std::filesystem::path& folder);

// The scan reply body for a request body: {"count":N}.
std::string scan_reply_body(std::string_view request_body);

}  // namespace tessarine

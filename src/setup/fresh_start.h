// Archiving a boards folder before a fresh start.
#pragma once

#include <cstdint>
#include <filesystem>

#include "host/tree_ops.h"

namespace tessarine {

// Moves every entry of `boards` whose name does not begin with a full stop into
// .backups\pre-fresh-start-SECONDS (SECONDS since 1970 by the system clock), then makes sure an
// empty Personal folder exists. A missing boards folder is created with Personal in it. Entries
// are renamed under their own names, never copied or deleted; failures end the step early or skip
// one entry.
void archive_boards_for_fresh_start(const std::filesystem::path& boards);
void archive_boards_for_fresh_start(const std::filesystem::path& boards, std::uint64_t unix_seconds,
                                    TreeOps& ops = platform_tree_ops());

// The backup folder's name: "pre-fresh-start-" and the seconds in decimal.
std::filesystem::path fresh_start_backup_folder(const std::filesystem::path& boards,
                                                std::uint64_t unix_seconds);

}  // namespace tessarine

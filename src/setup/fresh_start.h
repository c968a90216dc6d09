// Archiving a boards folder before a fresh start.
#pragma once

#include <cstdint>

#include "base/path.h"
#include "host/files.h"

namespace tessarine {

// Moves the board files at the top of `boards` and one level down, as the board scan finds them
// (linked subfolders not entered), into a new folder .backups\pre-fresh-start-SECONDS (SECONDS
// since 1970 by the system clock), keeping their paths relative to `boards`; nothing else is
// moved. When a folder of that name is there already, the next free one of
// pre-fresh-start-SECONDS-2, -3... is taken, so a move never meets a file. Then makes the Personal
// folder if it is missing. A missing boards folder is created with Personal in it. Files are
// renamed, never copied or deleted; failures end the step early or skip one file. Nothing is held
// per file, so the memory taken does not grow with the number of files. Succeeds when nothing
// failed; else gives the failure that ended the step, or the first one it went on past.
[[nodiscard]] host::Result<> archive_boards_for_fresh_start(const Path& boards, host::Files& files);
[[nodiscard]] host::Result<> archive_boards_for_fresh_start(const Path& boards,
                                                            std::uint64_t unix_seconds,
                                                            host::Files& files);

// The first choice of backup folder: "pre-fresh-start-" and the seconds in decimal; with `attempt`
// 2 or more, "-" and the attempt follow.
Path fresh_start_backup_folder(const Path& boards, std::uint64_t unix_seconds,
                               std::uint32_t attempt = 1);

}  // namespace tessarine

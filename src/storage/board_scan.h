// Board files, and finding the ones that lie in a folder: at the top level and one level down.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/path.h"
#include "host/files.h"

namespace tessarine {

// The board-file rule, on a name as the file system spells it: the extension, the part after the
// last full stop, is exactly "tessarine" in lower case. A name whose only full stop is its first
// character has no extension, so ".tessarine" is not a board's name; "a.tessarine", "a.b.tessarine"
// and ".a.tessarine" are. Whether the entry is a regular file is for the caller to check.
bool is_board_file_name(std::wstring_view name);

// Whether linked subfolders are looked into: the scan follows links, the wipe of a folder that
// holds other things of the user's does not enter what belongs elsewhere.
enum class SubfolderLinks { follow, skip };

// Calls `each` with every board file (a regular file, links followed, whose extension is exactly
// "tessarine") in `folder` and in each of its subfolders, one level deep. Top-level entries whose
// names begin with a full stop are skipped altogether (so `.backups` is never looked at). What
// cannot be looked at is passed over. The listing gives each entry's kind with its name, so only
// links cost a query of their own.
// `each` gets the folder that holds the board and the board's name.
using BoardVisitor = std::function<void(const Path& folder, std::wstring_view name)>;
void for_each_board_file(const Path& folder, SubfolderLinks links, const BoardVisitor& each,
                         host::Files& files);

// The number of board files that for_each_board_file finds, links followed; 0 for anything that
// is not a folder that can be listed.
[[nodiscard]] std::uint64_t count_boards(const Path& folder, host::Files& files);

}  // namespace tessarine

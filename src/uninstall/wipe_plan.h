// Decisions behind wiping the boards folder at uninstall. A boards folder may have been set to a
// folder that holds far more than boards (a drive, the home folder, Documents); such a folder is
// "shared", and the wipe then removes only what the product put there (the board files at the top
// level and one level down, ".backups" and "Personal") and keeps the rest. Any other boards folder
// is removed whole. These functions only decide; the file-system work is the caller's.
#pragma once

#include <string_view>

namespace tessarine {

// Whether the boards folder `boards` is shared, given the user's home folder `home`. Both are
// Windows path texts, compared lexically (parse_windows_path) without regard to case.
// Shared are: a root ("C:\", "C:", "\", "\\server\share", "\\server"); the home folder; its
// Desktop, Documents, Downloads, Music, Pictures and Videos folders; every ancestor of the home
// folder; and a relative path naming the working directory itself (empty, ".", "a\.."). With an
// empty `home` only roots and that last case count. A relative `boards` is not resolved against
// the working directory: it is compared as it stands, so it matches only a relative `home`.
// Drive-relative and rooted paths ("C:x", "\x") count as lying under that root; "\x" is taken to
// be on the same drive as `home`. Short 8.3 names and links are not seen through.
bool is_shared_boards_folder(std::wstring_view boards, std::wstring_view home);

}  // namespace tessarine

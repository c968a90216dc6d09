// Wiping the boards folder at uninstall, without taking anything of the user's along.
//
// A boards folder named Tessarine (in any letter case) that is not a protected folder, holds none,
// and neither is nor holds a folder of the product's (the install, settings or data folder), is the
// product's own: it goes whole, never through a link. Each of these folders is compared both as it
// is named and as what it really is with the links on its way followed, so a link cannot hide a
// protected folder inside the boards folder, nor the boards folder being a protected one. Any other boards folder is shared with the user: only
// the board files at its top and one level down go, and every board file in its
// .backups\pre-fresh-start-* archives; then each folder that this left empty, deepest first, and
// the boards folder itself if it is empty then. A protected folder is never removed, even empty.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "base/path.h"
#include "base/windows_path.h"
#include "host/files.h"
#include "storage/protected_folders.h"

namespace tessarine {

enum class WipeMode {
    whole,        // the product's own folder
    boards_only,  // a folder shared with the user
};

// How the boards folder is wiped, given the protected folders and the product's own folders;
// `real` is what the boards folder really is, links followed, when that is known.
[[nodiscard]] WipeMode choose_wipe_mode(const Path& boards,
                                        const ProtectedFolders& protected_folders,
                                        std::span<const Path> product_folders,
                                        const std::optional<Path>& real = std::nullopt);

// Wipes the boards folder as choose_wipe_mode says. Linked folders are never entered; failures
// are passed over, and what cannot go stays. Nothing is held per entry, so the memory taken does
// not grow with the number of entries.
void wipe_boards_folder(const Path& boards, const ProtectedFolders& protected_folders,
                        std::span<const Path> product_folders, host::Files& files);

}  // namespace tessarine

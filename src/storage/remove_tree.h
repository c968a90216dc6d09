// Recursive removal that never follows a link. A symbolic link or junction inside the tree is
// removed itself; what it points at, which may be any folder of the user's, is never entered.
#pragma once

#include <span>

#include "base/path.h"
#include "host/files.h"

namespace tessarine {

// Removes `path` and everything under it that can be removed, going on past failures. Succeeds
// when everything went; else gives the first failure met. Each folder is removed while it is
// listed, so the memory it takes grows with the depth of the tree, not with the number of its
// entries.
[[nodiscard]] host::Result<> remove_tree(const Path& path, host::Files& files);

// Removes `path` with everything under it like remove_tree, except each folder of `spared` that
// lies inside it (or is it) together with what that folder holds. The folders that lead from
// `path` down to a spared one stay, and so does a link on that way, which is not entered. Paths are
// compared as Windows path texts without regard to case. Succeeds when everything else went.
[[nodiscard]] host::Result<> remove_tree_sparing(const Path& path, std::span<const Path> spared,
                                                 host::Files& files);

}  // namespace tessarine

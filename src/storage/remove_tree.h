// Recursive removal that never follows a link. A symbolic link or junction inside the tree is
// removed itself; what it points at, which may be any folder of the user's, is never entered.
#pragma once

#include <filesystem>
#include <span>

#include "host/tree_ops.h"

namespace tessarine {

// Removes `path` and everything under it that can be removed, going on past failures. Gives
// whether everything went. Each folder is removed while it is listed, so the memory it takes
// grows with the depth of the tree, not with the number of its entries.
[[nodiscard]] bool remove_tree(const std::filesystem::path& path,
                               TreeOps& ops = platform_tree_ops());

// Removes `path` with everything under it like remove_tree, except each folder of `spared` that
// lies inside it (or is it) together with what that folder holds. The folders that lead from
// `path` down to a spared one stay, and so does a link on that way, which is not entered. Paths are
// compared as Windows path texts without regard to case. Gives whether everything else went.
[[nodiscard]] bool remove_tree_sparing(const std::filesystem::path& path,
                                       std::span<const std::filesystem::path> spared,
                                       TreeOps& ops = platform_tree_ops());

}  // namespace tessarine

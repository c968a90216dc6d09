// Recursive removal that never follows a link. A symbolic link or junction inside the tree is
// removed itself; what it points at, which may be any folder of the user's, is never entered.
#pragma once

#include <filesystem>

#include "host/tree_ops.h"

namespace tessarine {

// Removes `path` and everything under it that can be removed, going on past failures. Gives
// whether everything went.
[[nodiscard]] bool remove_tree(const std::filesystem::path& path,
                               TreeOps& ops = platform_tree_ops());

}  // namespace tessarine

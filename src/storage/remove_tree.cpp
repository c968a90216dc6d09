#include "storage/remove_tree.h"

namespace tessarine {

namespace {

bool remove_entry(const TreeEntry& entry, TreeOps& ops) {
    if (!entry.directory) return ops.remove_file(entry);
    if (entry.link) return ops.remove_directory(entry);
    bool all = true;
    if (auto children = ops.list(entry.path)) {
        for (const TreeEntry& child : *children) all = remove_entry(child, ops) && all;
    } else {
        all = false;
    }
    return ops.remove_directory(entry) && all;
}

}  // namespace

bool remove_tree(const std::filesystem::path& path, TreeOps& ops) {
    std::optional<TreeEntry> entry = ops.look(path);
    return entry && remove_entry(*entry, ops);
}

}  // namespace tessarine

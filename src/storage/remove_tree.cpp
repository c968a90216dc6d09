#include "storage/remove_tree.h"

namespace tessarine {

bool TreeOps::for_each_name(const std::filesystem::path& folder,
                            const std::function<void(const NamedEntry&)>& each) {
    std::optional<std::vector<TreeEntry>> entries = list(folder);
    if (!entries) return false;
    for (const TreeEntry& entry : *entries) {
        auto name = entry.path.filename().native();
        each({name, entry.directory, entry.link});
    }
    return true;
}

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

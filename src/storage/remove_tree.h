// Recursive removal that never follows a link. A symbolic link or junction inside the tree is
// removed itself; what it points at, which may be any folder of the user's, is never entered.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace tessarine {

struct TreeEntry {
    std::filesystem::path path;
    bool directory = false;
    bool link = false;  // a symbolic link, junction or other reparse point
};

// An entry as a listing pass sees it: its name only, valid during the call.
struct NamedEntry {
    std::basic_string_view<std::filesystem::path::value_type> name;
    bool directory = false;
    bool link = false;
};

// The file system as the removal sees it; the platform's own, or a test's.
class TreeOps {
public:
    virtual ~TreeOps() = default;
    // The entry itself, links not followed; nothing when it does not exist.
    virtual std::optional<TreeEntry> look(const std::filesystem::path& path) = 0;
    // The folder's entries; nothing when it cannot be listed.
    virtual std::optional<std::vector<TreeEntry>> list(const std::filesystem::path& folder) = 0;
    // Calls `each` for every entry of the folder without building a path for it; false when the
    // folder cannot be listed.
    virtual bool for_each_name(const std::filesystem::path& folder,
                               const std::function<void(const NamedEntry&)>& each);
    virtual bool remove_file(const TreeEntry& entry) = 0;
    virtual bool remove_directory(const TreeEntry& entry) = 0;  // an empty folder, or a folder link
};

TreeOps& platform_tree_ops();

// Removes `path` and everything under it that can be removed, going on past failures. Gives
// whether everything went.
bool remove_tree(const std::filesystem::path& path, TreeOps& ops = platform_tree_ops());

}  // namespace tessarine

#include "storage/remove_tree.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/windows_path.h"

namespace tessarine {
namespace fs = std::filesystem;
namespace {

bool remove_entry(const TreeEntry& entry, TreeOps& ops) {
    if (!entry.directory) return ops.remove_file(entry);
    if (entry.link) return ops.remove_directory(entry);
    bool all = true;
    const bool listed = ops.for_each_name(entry.path, [&](const NamedEntry& child) {
        all = remove_entry({entry.path / child.name, child.directory, child.link}, ops) && all;
    });
    return ops.remove_directory(entry) && listed && all;
}

struct Spared {
    std::vector<std::wstring> folders;

    bool is(const fs::path& path) const {
        const std::wstring text = windows_text(path);
        return std::ranges::any_of(folders, [&](const std::wstring& folder) {
            return same_windows_path(folder, text, LetterCase::ignore);
        });
    }
    bool lies_under(const fs::path& path) const {
        const std::wstring text = windows_text(path);
        return std::ranges::any_of(folders, [&](const std::wstring& folder) {
            return windows_path_within(folder, text, LetterCase::ignore);
        });
    }
};

bool remove_sparing(const TreeEntry& entry, const Spared& spared, TreeOps& ops) {
    if (!entry.directory || !spared.lies_under(entry.path)) return remove_entry(entry, ops);
    // The spared folder itself, or the way down to it; a link on that way is left as it is.
    if (entry.link || spared.is(entry.path)) return true;
    bool all = true;
    const bool listed = ops.for_each_name(entry.path, [&](const NamedEntry& child) {
        all = remove_sparing({entry.path / child.name, child.directory, child.link}, spared, ops) &&
              all;
    });
    return listed && all;
}

}  // namespace

bool remove_tree(const fs::path& path, TreeOps& ops) {
    std::optional<TreeEntry> entry = ops.look(path);
    return entry && remove_entry(*entry, ops);
}

bool remove_tree_sparing(const fs::path& path, std::span<const fs::path> spared, TreeOps& ops) {
    std::optional<TreeEntry> entry = ops.look(path);
    if (!entry) return false;
    Spared folders;
    for (const fs::path& folder : spared) folders.folders.push_back(windows_text(folder));
    return remove_sparing(*entry, folders, ops);
}

}  // namespace tessarine

#include "storage/remove_tree.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/windows_path.h"

namespace tessarine {
namespace {

using host::Result;

// A walk goes on past each failure, and gives the first.
using Outcome = host::FirstFailure;

void remove_entry(const Path& path, const host::Entry& entry, host::Files& files,
                  Outcome& outcome) {
    if (!entry.folder) {
        outcome.add(files.delete_file(path));
        return;
    }
    if (entry.link) {
        outcome.add(files.remove_folder(path));
        return;
    }
    const Result<> listed = files.list(path, [&](const host::Listed& child) {
        remove_entry(path / child.name, {child.folder, child.link}, files, outcome);
    });
    // The folder's own failure says most: it is not empty, or cannot be removed at all.
    outcome.add(files.remove_folder(path));
    outcome.add(listed);
}

struct Spared {
    std::vector<Path> folders;

    bool is(const Path& path) const {
        return std::ranges::any_of(folders, [&](const Path& folder) {
            return same_windows_path(folder, path, LetterCase::ignore);
        });
    }
    bool lies_under(const Path& path) const {
        return std::ranges::any_of(folders, [&](const Path& folder) {
            return windows_path_within(folder, path, LetterCase::ignore);
        });
    }
};

void remove_sparing(const Path& path, const host::Entry& entry, const Spared& spared,
                    host::Files& files, Outcome& outcome) {
    if (!entry.folder || !spared.lies_under(path)) return remove_entry(path, entry, files, outcome);
    // The spared folder itself, or the way down to it; a link on that way is left as it is.
    if (entry.link || spared.is(path)) return;
    outcome.add(files.list(path, [&](const host::Listed& child) {
        remove_sparing(path / child.name, {child.folder, child.link}, spared, files, outcome);
    }));
}

}  // namespace

Result<> remove_tree(const Path& path, host::Files& files) {
    Result<host::Entry> entry = files.entry(path);
    if (!entry) return std::unexpected(entry.error());
    Outcome outcome;
    remove_entry(path, *entry, files, outcome);
    return outcome.result();
}

Result<> remove_tree_sparing(const Path& path, std::span<const Path> spared, host::Files& files) {
    Result<host::Entry> entry = files.entry(path);
    if (!entry) return std::unexpected(entry.error());
    Outcome outcome;
    remove_sparing(path, *entry, Spared{{spared.begin(), spared.end()}}, files, outcome);
    return outcome.result();
}

}  // namespace tessarine

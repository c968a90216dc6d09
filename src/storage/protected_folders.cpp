/*
 * Decides by path text which folders the program must leave alone. Guarded folders are parsed once
 * into two lists, because a home entry also guards its ancestors in contains while a known entry
 * guards only itself there. Only see_through_links reads the disk; it appends link targets to the
 * same lists, so it has to run before a query that should recognise them.
 */
#include "storage/protected_folders.h"

#include <algorithm>

#include "storage/locations.h"

namespace tessarine {

namespace {

WindowsPath parsed(const Path& folder) { return parse_windows_path(folder, LetterCase::ignore); }

bool no_path(const WindowsPath& path) {
    return path.root == PathRoot::relative && path.names.empty();
}

// Whether `inner` is `outer` or lies under it.
bool lies_within(const WindowsPath& inner, const WindowsPath& outer) {
    // The size test comes first, so std::equal never reads past the end of the inner names.
    return same_windows_root(inner, outer) && outer.names.size() <= inner.names.size() &&
           std::equal(outer.names.begin(), outer.names.end(), inner.names.begin());
}

}  // namespace

ProtectedFolders::ProtectedFolders(const Path& home, std::span<const Path> known)
    : named_{home}, homes_{parsed(home)} {
    for (const Path& folder : known) {
        named_.push_back(folder);
        known_.push_back(parsed(folder));
    }
}

void ProtectedFolders::see_through_links(host::Files& files) {
    // Index 0 is the home folder, so its target must join homes_ to guard ancestors too.
    for (std::size_t i = 0; i < named_.size(); ++i) {
        if (named_[i].empty()) continue;
        host::Result<Path> real = files.final_path(named_[i]);
        if (!real) continue;
        (i == 0 ? homes_ : known_).push_back(parsed(*real));
    }
}

bool ProtectedFolders::contains(const Path& folder) const {
    const WindowsPath path = parsed(folder);
    // A root, or a relative path that names the working folder itself.
    if (path.names.empty()) return true;
    // The home folder or one of its ancestors.
    if (std::ranges::any_of(homes_, [&](const WindowsPath& home) {
            return !no_path(home) && lies_within(home, path);
        })) {
        return true;
    }
    return std::ranges::any_of(
        known_, [&](const WindowsPath& known) { return same_windows_place(path, known); });
}

bool ProtectedFolders::any_within(const Path& folder) const {
    const WindowsPath path = parsed(folder);
    // Known folders count by containment here: if D:\Data\Music is known, D:\Data gives true,
    // though contains gives false.
    auto inside = [&](const WindowsPath& guarded) {
        return !no_path(guarded) && lies_within(guarded, path);
    };
    return std::ranges::any_of(homes_, inside) || std::ranges::any_of(known_, inside);
}

ProtectedFolders user_protected_folders(const host::Environment& environment, host::Files& files) {
    const std::vector<Path> known = protected_folders(environment);
    ProtectedFolders folders(get_user_home_dir(environment).value_or(Path()), known);
    folders.see_through_links(files);
    return folders;
}

}  // namespace tessarine

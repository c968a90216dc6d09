// The folders that no course of the product ever removes or writes its own files into: the roots,
// the home folder and its ancestors, and the known folders of the user and the system.
#pragma once

#include <span>
#include <vector>

#include "base/path.h"
#include "base/windows_path.h"
#include "host/files.h"
#include "host/machine.h"

namespace tessarine {

// Protected are: every root ("C:\", "C:", "\", "\\server\share", and a relative path naming the
// working folder itself); the home folder and each of its ancestors; and each of `known`, by
// equality. Paths compare as Windows path texts, lexically and without regard to case; "\x" is
// taken to lie on the home folder's drive. Short 8.3 names are not seen through, and links only
// after see_through_links.
class ProtectedFolders {
public:
    ProtectedFolders(const Path& home, std::span<const Path> known);
    // Adds what the home folder and each known folder really are, links followed, as `files`
    // finds them.
    void see_through_links(host::Files& files);
    [[nodiscard]] bool contains(const Path& folder) const;
    // Whether the home folder or a known folder is `folder` or lies anywhere under it.
    [[nodiscard]] bool any_within(const Path& folder) const;

private:
    std::vector<Path> named_;  // the home folder, then the known ones, as given
    std::vector<WindowsPath> homes_;
    std::vector<WindowsPath> known_;
};

// This user's protected folders: the home folder and the known folders that `environment` names
// (storage/locations.h), seen through links as `files` finds them.
[[nodiscard]] ProtectedFolders user_protected_folders(const host::Environment& environment,
                                                      host::Files& files);

}  // namespace tessarine

// The boards folders a user may choose, laid out in a sandbox with the user's own files beside the
// boards: the table that the wipe and the fresh start are both tried against.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/harness.h"

namespace tessarine::test {

struct BoardsFolderCase {
    std::string name;
    fs::path folder;
    // The product's own folder, which a wipe takes whole; any other is shared with the user.
    bool own = false;
};

// OneDrive, LOCALAPPDATA, APPDATA, the home folder, Documents (with a Personal folder of the
// user's), the default install folder, the folder above it, a work folder and the default boards
// folder Documents\Tessarine.
std::vector<BoardsFolderCase> boards_folder_cases(const Sandbox& sandbox);

// The environment that makes the sandbox's OneDrive folder the user's OneDrive.
Environment one_drive_environment(const Sandbox& sandbox);

// What lay_out_boards_and_files put in a folder, as paths relative to it.
struct MixedFolder {
    std::vector<fs::path> boards;    // at the top and one level down
    std::vector<fs::path> archived;  // in an earlier fresh start's archive
    std::vector<fs::path> users;     // the user's: never moved, never deleted
};

// Puts boards, an archive and the user's files (among them a board two levels down, names that
// only look like boards, and a Personal folder with a file of the user's) into `folder`. Each file
// holds its own relative path as text.
MixedFolder lay_out_boards_and_files(const fs::path& folder);

// The relative paths of `paths` under `folder` that do not hold their own relative path as text
// (missing or changed).
std::vector<std::string> not_intact(const fs::path& folder, const std::vector<fs::path>& paths);
// The relative paths of `paths` under `folder` that exist.
std::vector<std::string> present(const fs::path& folder, const std::vector<fs::path>& paths);

}  // namespace tessarine::test

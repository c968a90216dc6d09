// How the set-aside files of an uninstall go once the program has ended. A running program cannot
// delete its own file, so the uninstall hands the removal to a copy of itself in the temporary
// folder: the copy waits for the uninstalling process to end, deletes the files and the emptied
// folder, and its own file goes when its last handle closes. Only when that copy cannot start does
// a delayed command of cmd.exe do the same (uninstall/self_removal_command.h).
//
// The copy gets what to remove through variables of its own environment, never its command line:
// TESSARINE_REMOVE_1, TESSARINE_REMOVE_2... for the files, TESSARINE_REMOVE_DIR for the folder.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "host/files.h"
#include "uninstall/self_removal_command.h"

namespace tessarine {

// What is removed after the program's end: files, in this order, then the folder.
struct RemovalAfterExit {
    std::vector<Path> files;
    std::optional<Path> folder;
    bool operator==(const RemovalAfterExit&) const = default;
};

// The common beginning of the variables that carry a removal to the copy.
inline constexpr std::string_view kRemovalVariableStem = "TESSARINE_REMOVE";

// The removal of the plan's set-aside files and folder (the files left in place are not in it).
RemovalAfterExit removal_of(const SelfRemovalPlan& plan);

// The variables that carry `removal` to the copy: the stem with "_1", "_2"... and "_DIR".
std::vector<host::EnvironmentVariable> removal_variables(const RemovalAfterExit& removal);

// The removal that the variables carry, read through `variable` (a variable's value, or nothing
// when it is not set): the files from "_1" on up to the first missing or empty one.
RemovalAfterExit removal_from_variables(
    const std::function<std::optional<std::wstring>(std::wstring_view name)>& variable);

// What removing took: whether the folder went, and the files that are still there.
struct RemovalDone {
    std::vector<Path> left;
    bool folder_removed = false;
    bool operator==(const RemovalDone&) const = default;
};

// Deletes the removal's files and then its folder, by the rules of the delayed command: a file
// only when its name is one that the uninstall gives a set-aside file (storage/leftover_name.h)
// and it is a plain file, never a folder or by a product file's own name; the folder only when
// it is a folder and not a link, and only when nothing else is left in it. A file still in use is
// tried again after `pause` of 50 ms, then doubling up to 2 s, twenty tries in about thirty
// seconds; a file that is not there is done.
RemovalDone remove_after_exit(const RemovalAfterExit& removal, host::Files& files,
                              const std::function<void(std::chrono::milliseconds)>& pause);

}  // namespace tessarine

// What the install that the uninstall entry records is, by what its folder holds rather than by
// what the entry claims. Any program of the user's, or a stale entry copied with a machine image,
// can set InstallLocation: only a folder that holds a copy of this product counts as an install,
// so that no course writes into, or deletes from, a folder that is not the product's.
#pragma once

#include <optional>
#include <string>

#include "base/path.h"
#include "host/files.h"
#include "storage/protected_folders.h"

namespace tessarine {

// What the recorded folder holds, as read.
struct RecordedFolderFacts {
    host::Kind kind = host::Kind::missing;  // the folder, links followed
    bool protected_folder = false;          // by its name or by what it really is
    bool empty = false;                     // a folder that holds nothing but leftovers
    bool program_there = false;             // a Tessarine.exe file in it
    // The version that its Tessarine.exe keeps after the product's stamp, when it is a build of
    // this product (base/product_stamp.h).
    std::optional<std::string> program_version{};
};

enum class RecordedState {
    none,            // no entry, or no InstallLocation text in it
    nothing_there,   // a folder that may be the install's, missing or empty: a repair makes it
    install,         // a folder that holds a build of this product
    not_an_install,  // anything else: taken for no install at all
    // (the log names them in this order, storage/recorded_install.cpp)
};

struct RecordedVerdict {
    RecordedState state = RecordedState::none;
    std::string reason;  // for the log: why the record counts as what it does
    bool operator==(const RecordedVerdict&) const = default;
};

// The rule, from the entry's InstallLocation (nothing when there is none) and what was read of the
// folder it names. A text that is not a full path, that Windows or the shell would change
// (base/folder_text.h), or that names a protected folder, is no install whatever it holds.
[[nodiscard]] RecordedVerdict judge_recorded_install(const std::optional<std::wstring>& location,
                                                     const RecordedFolderFacts& facts);

// Reads the facts of `folder` through `files`: its kind, whether it or what it really is is
// protected, whether it holds anything but leftovers, and its Tessarine.exe's stamp.
[[nodiscard]] RecordedFolderFacts read_recorded_folder_facts(
    const Path& folder, host::Files& files, const ProtectedFolders& protected_folders);

}  // namespace tessarine

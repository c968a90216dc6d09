// The files of an install folder (Tessarine.exe, Tessarine.ico, WebView2Loader.dll): how the
// install puts them in place and how the self-removal sets them aside. Both go through here.
//
// A file in use (a running copy of the program, a loaded library) cannot be replaced or deleted,
// but it can be renamed within its folder. So a file that cannot be replaced is renamed to a
// leftover name (storage/leftover_name.h) and the new file is written under the real name; the
// leftover is deleted at once where possible. What stays is deleted by sweep_leftovers, which
// every install into a folder and every uninstall from it runs first.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/path.h"
#include "host/error.h"
#include "host/files.h"
#include "host/machine.h"

namespace tessarine {

// The file that could not be written, and why.
struct PlaceFailure {
    Path file;
    host::Error error;

    // The file's path, a colon and a space, then the system's words:
    // C:\Apps\Tessarine\Tessarine.exe: Access is denied. (os error 5)
    [[nodiscard]] std::string text() const;
};

// Which of the files an install writes: an install writes all three; a repair only those that are
// missing or whose bytes differ from what the install would write.
enum class Rewrite { every_file, wrong_files };

// The name of the stream that marks a file as downloaded from the internet (the Mark of the Web),
// appended to a file's path: C:\Apps\Tessarine\Tessarine.exe:Zone.Identifier.
inline constexpr std::wstring_view kZoneIdentifierStream = L":Zone.Identifier";

// A program known by its path in `files`, for a file system where names are all there is.
class ProgramAt final : public host::ProgramSource {
public:
    ProgramAt(Path path, host::Files& files) : path_(std::move(path)), files_(files) {}
    host::Result<Path> path() override { return path_; }
    host::Result<bool> is(const Path& file) override;
    host::Result<std::string> bytes() override { return files_.read(path_); }

private:
    Path path_;
    host::Files& files_;
};

// Puts an install's files into `install_dir`, which exists: first deletes the folder's leftovers,
// then writes `program` there as Tessarine.exe, unless a Tessarine.exe is there that is the
// program's own file, then writes the icon and the loader. A file that cannot be replaced is set
// aside and written anew. Last, the Zone.Identifier stream of each of the three files is removed,
// so that a program copied from a downloaded setup does not ask whether to run each time it
// starts; a file without one is fine. Fails only when the program could not be placed (or is not
// there afterwards). The icon and the loader are read back after they are written: those that are
// not there as written are given back, each with why.
[[nodiscard]] std::expected<std::vector<PlaceFailure>, PlaceFailure> place_program_files(
    const Path& install_dir, host::ProgramSource& program, host::Files& files,
    Rewrite rewrite = Rewrite::every_file);

// Removes the file's Zone.Identifier stream. A file without one (or on a file system that keeps
// no streams) counts as done. Gives the failure to remove one that is there.
[[nodiscard]] host::Result<> remove_mark_of_the_web(const Path& file, host::Files& files);

// Deletes the leftovers in `folder`: the plain files whose names is_leftover_name accepts, and
// nothing else. A leftover still in use stays for the next sweep.
void sweep_leftovers(const Path& folder, host::Files& files);

// Renames `file` in its folder to a new leftover name for `product_file`, which names the install's
// file it is. Gives the new path; nothing when there is no plain file at `file` (nothing at all, a
// folder, a link to one); the error when there is one and it could not be renamed.
[[nodiscard]] host::Result<std::optional<Path>> set_aside(const Path& file,
                                                          std::wstring_view product_file,
                                                          host::Files& files);

// What retire_program_files did.
struct Retired {
    int deleted = 0;         // of the three files, those deleted
    std::vector<Path> left;  // set aside but still in use, for a later sweep
    bool folder_removed = false;
};

// Takes an earlier install's files out of `folder`, which is not the new install's: each of the
// three that is there is set aside and deleted, one still in use stays set aside, and the folder
// goes when it held one of them and nothing else is left in it (never when it is a link). A file
// that is the same as the new install's in `install_dir`, by what it is, is never touched, nor is
// anything else.
Retired retire_program_files(const Path& folder, const Path& install_dir, host::Files& files);

// A number that differs on every call, in this process and any other: for names of one run's own.
[[nodiscard]] std::uint64_t unique_token();

}  // namespace tessarine

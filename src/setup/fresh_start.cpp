#include "setup/fresh_start.h"

#include <chrono>
#include <optional>
#include <string>

#include "base/product.h"
#include "storage/board_scan.h"

namespace tessarine {
namespace {

using host::Kind;
using host::Result;

// More folders of one second than this means that something else is making them.
constexpr std::uint32_t kMaxAttempts = 1000;

// What a boards or backups folder that is not a plain folder fails with (ERROR_DIRECTORY).
constexpr std::uint32_t kNotAFolder = 267;

// Makes a backup folder that did not exist before, in the boards folder's .backups, which exists.
Result<Path> make_backup_folder(const Path& boards, std::uint64_t unix_seconds,
                                host::Files& files) {
    Result<> made = std::unexpected(host::Error{"CreateDirectoryW", host::code::already_exists});
    for (std::uint32_t attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        Path folder = fresh_start_backup_folder(boards, unix_seconds, attempt);
        made = files.make_new_folder(folder);
        if (made) return folder;
        if (!host::is_name_taken(made.error())) break;
    }
    return std::unexpected(made.error());
}

}  // namespace

Path fresh_start_backup_folder(const Path& boards, std::uint64_t unix_seconds,
                               std::uint32_t attempt) {
    std::string name =
        std::string(product::kFreshStartPrefix.text()) + std::to_string(unix_seconds);
    if (attempt > 1) {
        name += '-';
        name += std::to_string(attempt);
    }
    return boards / product::kBackupsFolder.wtext() / Path::from_text(name).native();
}

Result<> archive_boards_for_fresh_start(const Path& boards, host::Files& files) {
    auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    return archive_boards_for_fresh_start(
        boards, seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds), files);
}

Result<> archive_boards_for_fresh_start(const Path& boards, std::uint64_t unix_seconds,
                                        host::Files& files) {
    const Path personal = boards / product::kPersonalFolder.wtext();
    const Kind kind = host::kind_of(boards, files);
    if (kind == Kind::missing) {
        // A new boards folder has nothing to archive. The caller has tried to make it already;
        // what cannot be made here cannot hold a Personal folder either.
        Result<> made = host::make_folders(boards, files);
        if (!made) return made;
        return files.make_folder(personal);
    }
    if (kind != Kind::folder) {
        return std::unexpected(host::Error{"GetFileAttributesW", kNotAFolder});
    }
    // Boards are never moved into a linked archive folder, which may lie anywhere.
    const Path backups = boards / product::kBackupsFolder.wtext();
    if (Result<> made = files.make_folder(backups); !made) return made;
    Result<host::Entry> entry = files.entry(backups);
    if (!entry) return std::unexpected(entry.error());
    if (entry->link) return std::unexpected(host::Error{"GetFileAttributesW", kNotAFolder});
    Result<Path> backup = make_backup_folder(boards, unix_seconds, files);
    if (!backup) return std::unexpected(backup.error());

    // Each board moves out of the folder being listed into another one, which takes from the
    // listing only an entry that it has given already. The scan gives each subfolder's boards one
    // after the other, so the subfolder's folder in the backup is made once, before its first board
    // moves, and only for a subfolder that has boards. Names go from the listing to the move as the
    // file system spells them, never through text, so a name holding an unpaired surrogate keeps
    // it.
    host::FirstFailure failures;
    auto note = [&](const Result<>& step) { return failures.add(step); };
    Path current;
    bool current_made = false;
    for_each_board_file(
        boards, SubfolderLinks::skip,
        [&](const Path& folder, std::wstring_view name) {
            if (folder == boards) {
                // A board that cannot be moved stays where it is, and the others still go.
                note(files.rename(folder / name, *backup / name));
                return;
            }
            if (folder != current) {
                current = folder;
                current_made = note(files.make_folder(*backup / folder.name()));
            }
            if (current_made) note(files.rename(folder / name, *backup / folder.name() / name));
        },
        files);
    // An existing Personal folder stays, with whatever was not a board in it.
    if (host::kind_of(personal, files) == Kind::missing) note(files.make_folder(personal));
    return failures.result();
}

}  // namespace tessarine

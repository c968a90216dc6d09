#include "setup/fresh_start.h"

#include <chrono>
#include <optional>
#include <string>

#include "base/product.h"
#include "base/windows_path.h"
#include "storage/board_scan.h"

namespace tessarine {
namespace fs = std::filesystem;
namespace {

// More folders of one second than this means that something else is making them.
constexpr std::uint32_t kMaxAttempts = 1000;

// Makes a backup folder that did not exist before, in the boards folder's .backups, which exists.
std::optional<fs::path> make_backup_folder(const fs::path& boards, std::uint64_t unix_seconds,
                                           TreeOps& ops) {
    for (std::uint32_t attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        fs::path folder = fresh_start_backup_folder(boards, unix_seconds, attempt);
        switch (ops.make_new_directory(folder)) {
            case NewFolder::made:
                return folder;
            case NewFolder::exists:
                continue;
            case NewFolder::failed:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

fs::path fresh_start_backup_folder(const fs::path& boards, std::uint64_t unix_seconds,
                                   std::uint32_t attempt) {
    std::string name =
        std::string(product::kFreshStartPrefix.text()) + std::to_string(unix_seconds);
    if (attempt > 1) {
        name += '-';
        name += std::to_string(attempt);
    }
    return boards / path_from_text(product::kBackupsFolder.text()) / path_from_text(name);
}

void archive_boards_for_fresh_start(const fs::path& boards) {
    auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    archive_boards_for_fresh_start(boards, seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds));
}

void archive_boards_for_fresh_start(const fs::path& boards, std::uint64_t unix_seconds,
                                    TreeOps& ops) {
    const fs::path personal = boards / path_from_text(product::kPersonalFolder.text());
    const EntryKind kind = ops.follow(boards);
    if (kind == EntryKind::missing) {
        // A new boards folder has nothing to archive. The caller has tried to make it already;
        // what cannot be made here cannot hold a Personal folder either.
        if (make_directories(boards, ops)) (void)ops.make_directory(personal);
        return;
    }
    if (kind != EntryKind::folder) return;
    // Boards are never moved into a linked archive folder, which may lie anywhere.
    const fs::path backups = boards / path_from_text(product::kBackupsFolder.text());
    if (!ops.make_directory(backups)) return;
    if (std::optional<TreeEntry> entry = ops.look(backups); !entry || entry->link) return;
    std::optional<fs::path> backup = make_backup_folder(boards, unix_seconds, ops);
    if (!backup) return;

    // Each board moves out of the folder being listed into another one, which takes from the
    // listing only an entry that it has given already. The scan gives each subfolder's boards one
    // after the other, so the subfolder's folder in the backup is made once, before its first board
    // moves, and only for a subfolder that has boards. Names go from the listing to the move as the
    // file system spells them, never through text, so a name holding an unpaired surrogate keeps it.
    fs::path current;
    bool current_made = false;
    for_each_board_file(
        boards, SubfolderLinks::skip,
        [&](const fs::path& folder, auto name) {
            if (folder.native() == boards.native()) {
                // A board that cannot be moved stays where it is, and the others still go.
                (void)ops.rename(folder / name, *backup / name);
                return;
            }
            if (folder.native() != current.native()) {
                current = folder;
                current_made = ops.make_directory(*backup / folder.filename());
            }
            if (current_made) (void)ops.rename(folder / name, *backup / folder.filename() / name);
        },
        ops);
    // An existing Personal folder stays, with whatever was not a board in it.
    if (ops.follow(personal) == EntryKind::missing) (void)ops.make_directory(personal);
}

}  // namespace tessarine

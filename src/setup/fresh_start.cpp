#include "setup/fresh_start.h"

#include <chrono>
#include <string>
#include <vector>

#include "base/product.h"

namespace tessarine {
namespace fs = std::filesystem;
namespace {

using Name = fs::path::string_type;

// The path text's own characters: on Windows the name is UTF-16 as the listing gave it, and is
// never turned into text and back, so a name holding an unpaired surrogate keeps it.
Name native(std::string_view ascii) { return Name(ascii.begin(), ascii.end()); }

}  // namespace

fs::path fresh_start_backup_folder(const fs::path& boards, std::uint64_t unix_seconds) {
    return boards / native(product::kBackupsFolder.text()) /
           native(std::string(product::kFreshStartPrefix.text()) + std::to_string(unix_seconds));
}

void archive_boards_for_fresh_start(const fs::path& boards) {
    auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    archive_boards_for_fresh_start(boards, seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds));
}

void archive_boards_for_fresh_start(const fs::path& boards, std::uint64_t unix_seconds,
                                    TreeOps& ops) {
    const fs::path personal = boards / native(product::kPersonalFolder.text());
    if (ops.follow(boards) == EntryKind::missing) {
        // A new boards folder has nothing to archive. The caller has tried to make it already;
        // what cannot be made here cannot hold a Personal folder either.
        if (make_directories(boards, ops)) (void)ops.make_directory(personal);
        return;
    }
    fs::path backup = fresh_start_backup_folder(boards, unix_seconds);
    if (!ops.make_directory(backup.parent_path()) || !ops.make_directory(backup)) return;

    // The listing is taken whole first: renaming while listing would disturb it.
    std::vector<Name> names;
    if (!ops.for_each_name(boards, [&](const NamedEntry& entry) {
            if (!entry.name.starts_with(fs::path::value_type('.'))) names.emplace_back(entry.name);
        })) {
        return;
    }
    // An entry that cannot be moved stays where it is, and the others still go.
    for (const Name& name : names) (void)ops.rename(boards / name, backup / name);
    (void)ops.make_directory(personal);
}

}  // namespace tessarine

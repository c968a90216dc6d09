#include "uninstall/boards_wipe.h"

#include <algorithm>
#include <string>

#include "base/product.h"
#include "storage/board_scan.h"
#include "storage/remove_tree.h"

namespace tessarine {
using host::Kind;
namespace {

class SharedWipe {
public:
    SharedWipe(const ProtectedFolders& protected_folders, host::Files& files)
        : protected_(protected_folders), files_(files) {}

    void run(const Path& boards) {
        wipe_top_and_one_level(boards);
        wipe_archives(boards);
        // The boards folder goes only when it is empty now (the removal fails otherwise), and
        // never when it is a link, which would go whatever its target holds.
        host::Result<host::Entry> self = files_.entry(boards);
        if (self && self->folder && !self->link) remove_if_empty(boards);
    }

private:
    bool remove_file(const Path& file) { return files_.delete_file(file).has_value(); }

    // A folder that this wipe left empty goes, unless it is protected, by its name or by what it
    // really is; one that still holds something stays, since the removal of a folder that is not
    // empty fails.
    bool remove_if_empty(const Path& folder) {
        if (protected_.contains(folder)) return false;
        if (host::Result<Path> real = files_.final_path(folder); real && protected_.contains(*real)) {
            return false;
        }
        return files_.remove_folder(folder).has_value();
    }

    // The board files as the scan finds them, linked subfolders not entered. The scan gives each
    // subfolder's boards one after the other, so a change of folder means that the one before is
    // done with.
    void wipe_top_and_one_level(const Path& boards) {
        Path current;
        bool removed_in_current = false;
        auto finish_current = [&] {
            if (removed_in_current) (void)remove_if_empty(current);
        };
        for_each_board_file(
            boards, SubfolderLinks::skip,
            [&](const Path& folder, std::wstring_view name) {
                const bool top = folder == boards;
                if (!top && folder != current) {
                    finish_current();
                    current = folder;
                    removed_in_current = false;
                }
                if (remove_file(folder / name) && !top) removed_in_current = true;
            },
            files_);
        finish_current();
    }

    // Every board file at any depth of each .backups\pre-fresh-start-* folder; links are not
    // entered, neither the archive folder nor anything in it.
    void wipe_archives(const Path& boards) {
        const Path backups = boards / product::kBackupsFolder.wtext();
        host::Result<host::Entry> entry = files_.entry(backups);
        if (!entry || !entry->folder || entry->link) return;
        bool removed = false;
        const std::wstring_view prefix = product::kFreshStartPrefix.wtext();
        (void)files_.list(backups, [&](const host::Listed& archive) {
            if (archive.folder && !archive.link && archive.name.starts_with(prefix)) {
                removed = wipe_archive(backups / archive.name) || removed;
            }
        });
        if (removed) (void)remove_if_empty(backups);
    }

    // Gives whether anything in `folder` went.
    bool wipe_archive(const Path& folder) {
        bool removed = false;
        // What cannot be listed keeps its boards.
        (void)files_.list(folder, [&](const host::Listed& entry) {
            if (entry.folder) {
                if (!entry.link) removed = wipe_archive(folder / entry.name) || removed;
                return;
            }
            if (!is_board_file_name(entry.name)) return;
            Path file = folder / entry.name;
            if (entry.link && host::kind_of(file, files_) != Kind::file) return;
            removed = remove_file(file) || removed;
        });
        if (removed) (void)remove_if_empty(folder);
        return removed;
    }

    const ProtectedFolders& protected_;
    host::Files& files_;
};

}  // namespace

namespace {

WindowsPath parsed(const Path& folder) { return parse_windows_path(folder, LetterCase::ignore); }

}  // namespace

WipeMode choose_wipe_mode(const Path& boards, const ProtectedFolders& protected_folders,
                          std::span<const Path> product_folders, const std::optional<Path>& real) {
    const WindowsPath path = parsed(boards);
    const WindowsPath own = parse_windows_path(Path(product::kBoardsFolder.wtext()), LetterCase::ignore);
    if (path.names.empty() || path.names.back() != own.names.back()) return WipeMode::boards_only;
    std::vector<Path> forms{boards};
    if (real) forms.push_back(*real);
    for (const Path& form : forms) {
        // A protected folder anywhere in the tree keeps it from going whole.
        if (protected_folders.contains(form) || protected_folders.any_within(form)) {
            return WipeMode::boards_only;
        }
        for (const Path& folder : product_folders) {
            if (windows_path_within(folder, form, LetterCase::ignore)) {
                return WipeMode::boards_only;
            }
        }
    }
    return WipeMode::whole;
}

void wipe_boards_folder(const Path& boards, const ProtectedFolders& protected_folders,
                        std::span<const Path> product_folders, host::Files& files) {
    if (host::kind_of(boards, files) != Kind::folder) return;
    std::optional<Path> real;
    if (host::Result<Path> final_path = files.final_path(boards)) real = *final_path;
    if (choose_wipe_mode(boards, protected_folders, product_folders, real) == WipeMode::whole) {
        // What cannot be removed stays for the user to see.
        (void)remove_tree(boards, files);
        return;
    }
    SharedWipe(protected_folders, files).run(boards);
}

}  // namespace tessarine

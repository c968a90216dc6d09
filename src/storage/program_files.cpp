#include "storage/program_files.h"

#include <atomic>
#include <chrono>
#include <span>
#include <tuple>
#include <vector>

#include "assets/embedded.h"
#include "base/product.h"
#include "base/windows_path.h"
#include "host/files.h"
#include "host/log.h"
#include "host/same_place.h"
#include "host/system.h"
#include "storage/leftover_name.h"

namespace tessarine {
namespace {

// Eight fresh names in a row all taken would mean a folder full of leftovers of the same moment.
constexpr int kNameAttempts = 8;

std::string_view bytes_of(std::span<const char> data) { return {data.data(), data.size()}; }

// Writes `file` with `put`. A file in the way that cannot be replaced is set aside and `put` tried
// once more; a folder that went missing meanwhile (an earlier uninstall's delayed command removes
// the folder when it finds it empty) is made again.
template <typename Put>
std::expected<void, PlaceFailure> place(const Path& file, std::wstring_view product_file,
                                        host::Files& files, Put put) {
    host::Result<> first = put();
    if (first) return {};
    if (host::is_not_found(first.error())) {
        if (host::make_folders(file.parent(), files) && (first = put())) return {};
        return std::unexpected(PlaceFailure{file, first.error()});
    }
    host::Result<std::optional<Path>> aside = set_aside(file, product_file, files);
    if (!aside || !*aside) return std::unexpected(PlaceFailure{file, first.error()});
    if (host::Result<> second = put(); !second) {
        // The old file goes back under its name, so that the folder keeps a program that runs;
        // should that fail too, the old file stays aside and the next sweep deletes it.
        (void)files.rename(**aside, file);
        return std::unexpected(PlaceFailure{file, second.error()});
    }
    // A file still in use stays aside until a later sweep.
    (void)files.delete_file(**aside);
    return {};
}

// One placed file's line in the step log.
void log_placed(std::string_view step, const std::expected<void, PlaceFailure>& placed) {
    if (placed) {
        host::log_step(step, "ok");
    } else {
        host::log_step(step, placed.error().error);
    }
}

std::uint64_t mixed(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

}  // namespace

std::string PlaceFailure::text() const { return file.text() + ": " + error.text(); }

host::Result<bool> ProgramAt::is(const Path& file) {
    return file == path_ && host::kind_of(file, files_) == host::Kind::file;
}

std::expected<std::vector<PlaceFailure>, PlaceFailure> place_program_files(
    const Path& install_dir, host::ProgramSource& source, host::Files& files, Rewrite rewrite) {
    sweep_leftovers(install_dir, files);
    // For a repair: whether the file holds these bytes already, so that it is left as it is.
    auto right_already = [&](const Path& file, std::string_view bytes) {
        if (rewrite == Rewrite::every_file) return false;
        host::Result<std::string> there = files.read(file);
        return there && *there == bytes;
    };
    const Path program = install_dir / product::kProgramFile.wtext();
    // The installed copy installing into its own folder has nothing to copy; a file of that name
    // that is another one (a reinstall's, or none at all since an uninstall set ours aside) is
    // replaced.
    host::Result<bool> running = source.is(program);
    if (running && *running) {
        host::log_step("copy to " + program.text(),
                       "skipped: the running program is the installed one");
    } else if (host::Result<std::string> bytes = source.bytes(); !bytes) {
        return std::unexpected(PlaceFailure{program, bytes.error()});
    } else if (right_already(program, *bytes)) {
        host::log_step("copy to " + program.text(), "unchanged: the file is right");
    } else {
        auto placed = place(program, product::kProgramFile.wtext(), files,
                            [&] { return files.write(program, *bytes); });
        log_placed("copy to " + program.text(), placed);
        if (!placed) return std::unexpected(placed.error());
    }
    if (host::kind_of(program, files) != host::Kind::file) {
        return std::unexpected(
            PlaceFailure{program, host::Error{"GetFileAttributesW", host::code::file_not_found}});
    }
    // The icon and the loader fail no install: each is read back, and one that is not there as
    // written is given back, for the install to name and a repair to put back.
    std::vector<PlaceFailure> missing;
    const Path icon = install_dir / product::kIconFile.wtext();
    const Path loader = install_dir / product::kLoaderFile.wtext();
    for (auto [file, name, bytes] :
         {std::tuple{&icon, product::kIconFile.wtext(), bytes_of(assets::icon_file())},
          std::tuple{&loader, product::kLoaderFile.wtext(), bytes_of(assets::webview2_loader())}}) {
        if (right_already(*file, bytes)) {
            host::log_step("write " + file->text(), "unchanged: the file is right");
            continue;
        }
        std::expected<void, PlaceFailure> placed =
            place(*file, name, files, [&] { return files.write(*file, bytes); });
        if (placed) {
            host::Result<std::string> there = files.read(*file);
            if (!there) {
                placed = std::unexpected(PlaceFailure{*file, there.error()});
            } else if (*there != bytes) {
                // ERROR_INVALID_DATA: what reads back is not what was written.
                placed = std::unexpected(PlaceFailure{*file, host::Error{"ReadFile", 13}});
            }
        }
        log_placed("write " + file->text(), placed);
        if (!placed) missing.push_back(placed.error());
    }
    for (const Path* file : {&program, &icon, &loader}) {
        if (host::Result<> cleared = remove_mark_of_the_web(*file, files); !cleared) {
            host::log_step("remove mark of the web from " + file->text(), cleared.error());
        }
    }
    return missing;
}

host::Result<> remove_mark_of_the_web(const Path& file, host::Files& files) {
    const Path stream(file.native() + std::wstring(kZoneIdentifierStream));
    host::Result<> removed = files.delete_file(stream);
    if (removed) {
        host::log_step("remove mark of the web from " + file.text(), "ok");
        return {};
    }
    // No stream of that name, or a file system without streams (FAT): nothing to remove.
    if (host::is_not_found(removed.error()) || removed.error().code == host::code::invalid_name) {
        return {};
    }
    return removed;
}

void sweep_leftovers(const Path& folder, host::Files& files) {
    std::vector<Path> leftovers;
    // A folder that cannot be listed has nothing to sweep.
    (void)files.list(folder, [&](const host::Listed& entry) {
        if (!entry.folder && !entry.link && is_leftover_name(entry.name)) {
            leftovers.push_back(folder / entry.name);
        }
    });
    // One still in use stays for the next sweep.
    std::size_t deleted = 0;
    for (const Path& leftover : leftovers) deleted += files.delete_file(leftover) ? 1 : 0;
    if (!leftovers.empty()) {
        host::log_step(
            "sweep leftovers in " + folder.text(),
            "deleted " + std::to_string(deleted) + " of " + std::to_string(leftovers.size()));
    }
}

host::Result<std::optional<Path>> set_aside(const Path& file, std::wstring_view product_file,
                                            host::Files& files) {
    if (host::kind_of(file, files) != host::Kind::file) return std::optional<Path>();
    host::Error taken;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        Path aside = file.parent() / leftover_name(product_file, unique_token());
        host::Result<> renamed = files.rename(file, aside);
        if (renamed) return std::optional<Path>(std::move(aside));
        if (!host::is_name_taken(renamed.error())) return std::unexpected(renamed.error());
        taken = renamed.error();
    }
    return std::unexpected(taken);
}

Retired retire_program_files(const Path& folder, const Path& install_dir, host::Files& files) {
    Retired retired;
    host::Result<host::Entry> entry = files.entry(folder);
    if (!entry || !entry->folder || entry->link) return retired;
    // What an earlier removal set aside here is the program's files too.
    bool held_one = false;
    (void)files.list(folder, [&](const host::Listed& listed) {
        if (!listed.folder && !listed.link && is_leftover_name(listed.name)) held_one = true;
    });
    sweep_leftovers(folder, files);
    for (std::wstring_view file : {product::kProgramFile.wtext(), product::kIconFile.wtext(),
                                   product::kLoaderFile.wtext()}) {
        // The new install's own file, reached by another way (a link, a mapped drive), stays.
        if (host::kind_of(folder / file, files) == host::Kind::file &&
            host::same_place(folder / file, install_dir / file, files)) {
            host::log_step("earlier install: " + (folder / file).text(),
                           "kept: it is the new install's file");
            continue;
        }
        host::Result<std::optional<Path>> aside = set_aside(folder / file, file, files);
        if (!aside) {
            held_one = true;
            host::log_step("earlier install: set aside " + (folder / file).text(), aside.error());
        } else if (*aside) {
            held_one = true;
            if (files.delete_file(**aside)) {
                ++retired.deleted;
            } else {
                retired.left.push_back(**aside);
            }
        }
    }
    // Only a folder that held the program's files, and holds nothing now, goes.
    retired.folder_removed = held_one && files.remove_folder(folder).has_value();
    std::string detail = "deleted " + std::to_string(retired.deleted) + " of the program's files";
    for (const Path& left : retired.left) detail += "; in use, left set aside: " + left.text();
    host::log_step("earlier install folder " + folder.text(),
                   retired.folder_removed ? "removed"
                   : held_one             ? "kept: not empty"
                                          : "kept: it held none of the program's files",
                   detail);
    return retired;
}

std::uint64_t unique_token() {
    static std::atomic<std::uint64_t> calls{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return mixed((std::uint64_t{host::current_process_id()} << 32) ^
                 mixed(static_cast<std::uint64_t>(now)) ^ mixed(++calls));
}

}  // namespace tessarine

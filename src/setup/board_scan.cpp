#include "setup/board_scan.h"

#include "storage/path_text.h"
#include "storage/text.h"
#include "uninstall/wipe_plan.h"

namespace tessarine {
namespace fs = std::filesystem;
namespace {

enum class Kind { file, folder, other };

// The entry's kind with links followed. Only a link needs a query of its own.
Kind kind_of(const TreeEntry& entry) {
    if (!entry.link) return entry.directory ? Kind::folder : Kind::file;
    std::error_code error;
    fs::file_status status = fs::status(entry.path, error);
    if (error) return Kind::other;
    if (fs::is_directory(status)) return Kind::folder;
    return fs::is_regular_file(status) ? Kind::file : Kind::other;
}

bool is_board(const TreeEntry& entry, Kind kind) {
    return kind == Kind::file && is_board_file_name(path_text(entry.path.filename()));
}

}  // namespace

void for_each_board_file(const fs::path& folder, SubfolderLinks links,
                         const std::function<void(const fs::path&)>& each, TreeOps& ops) {
    std::optional<std::vector<TreeEntry>> top = ops.list(folder);
    if (!top) return;
    for (const TreeEntry& entry : *top) {
        if (path_text(entry.path.filename()).starts_with('.')) continue;
        Kind kind = kind_of(entry);
        if (is_board(entry, kind)) {
            each(entry.path);
        } else if (kind == Kind::folder && !(entry.link && links == SubfolderLinks::skip)) {
            if (std::optional<std::vector<TreeEntry>> inner = ops.list(entry.path)) {
                for (const TreeEntry& child : *inner) {
                    if (is_board(child, kind_of(child))) each(child.path);
                }
            }
        }
    }
}

std::uint64_t count_boards(const fs::path& folder, TreeOps& ops) {
    std::error_code error;
    if (!fs::is_directory(folder, error) || error) return 0;
    std::uint64_t count = 0;
    for_each_board_file(folder, SubfolderLinks::follow, [&](const fs::path&) { ++count; }, ops);
    return count;
}

std::string scan_reply_body(std::string_view request_body) {
    std::optional<std::string> path = extract_json_str_field(request_body, "path");
    std::uint64_t count = path && !path->empty() ? count_boards(path_from_text(*path)) : 0;
    return "{\"count\":" + std::to_string(count) + "}";
}

}  // namespace tessarine

#include "setup/board_scan.h"

#include <algorithm>

#include "storage/path_text.h"
#include "storage/text.h"

namespace tessarine {
namespace fs = std::filesystem;
namespace {

enum class Kind { file, folder, other };

// The entry's kind with links followed. Only a link needs a query of its own.
Kind kind_of(const fs::path& folder, const NamedEntry& entry) {
    if (!entry.link) return entry.directory ? Kind::folder : Kind::file;
    std::error_code error;
    fs::file_status status = fs::status(folder / entry.name, error);
    if (error) return Kind::other;
    if (fs::is_directory(status)) return Kind::folder;
    return fs::is_regular_file(status) ? Kind::file : Kind::other;
}

// The extension, the part after the last full stop, is exactly "tessarine", and the name is more
// than that extension: a name whose only full stop is its first character has no extension. This
// is the rule of is_board_file_name, on the listing's own characters.
bool has_board_extension(std::basic_string_view<fs::path::value_type> name) {
    constexpr std::string_view extension = ".tessarine";
    if (name.size() <= extension.size()) return false;
    return std::equal(extension.begin(), extension.end(), name.end() - extension.size(),
                      [](char a, fs::path::value_type b) { return fs::path::value_type(a) == b; });
}

}  // namespace

void for_each_board_file(const fs::path& folder, SubfolderLinks links, const BoardVisitor& each,
                         TreeOps& ops) {
    ops.for_each_name(folder, [&](const NamedEntry& entry) {
        if (entry.name.starts_with(fs::path::value_type('.'))) return;
        Kind kind = kind_of(folder, entry);
        if (kind == Kind::file && has_board_extension(entry.name)) {
            each(folder, entry.name);
        } else if (kind == Kind::folder && !(entry.link && links == SubfolderLinks::skip)) {
            fs::path subfolder = folder / entry.name;
            ops.for_each_name(subfolder, [&](const NamedEntry& child) {
                if (has_board_extension(child.name) && kind_of(subfolder, child) == Kind::file) {
                    each(subfolder, child.name);
                }
            });
        }
    });
}

std::uint64_t count_boards(const fs::path& folder, TreeOps& ops) {
    std::error_code error;
    if (!fs::is_directory(folder, error) || error) return 0;
    std::uint64_t count = 0;
    for_each_board_file(folder, SubfolderLinks::follow, [&](const fs::path&, auto) { ++count; }, ops);
    return count;
}

std::string scan_reply_body(std::string_view request_body) {
    std::optional<std::string> path = extract_json_str_field(request_body, "path");
    std::uint64_t count = path && !path->empty() ? count_boards(path_from_text(*path)) : 0;
    return "{\"count\":" + std::to_string(count) + "}";
}

}  // namespace tessarine

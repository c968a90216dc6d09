#include "setup/board_scan.h"

#include "storage/path_text.h"
#include "storage/text.h"
#include "uninstall/wipe_plan.h"

namespace tessarine {
namespace fs = std::filesystem;

bool is_board_file(const fs::directory_entry& entry) {
    std::error_code error;
    return entry.is_regular_file(error) && !error &&
           is_board_file_name(path_text(entry.path().filename()));
}

namespace {

// Calls `each(entry)` for every entry that can be read; a folder that cannot be listed gives none.
template <typename F>
void for_each_entry(const fs::path& folder, F each) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return;
    for (fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) return;
        each(*it);
    }
}

}  // namespace

std::uint64_t count_boards(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error) || error) return 0;
    std::uint64_t count = 0;
    for_each_entry(folder, [&](const fs::directory_entry& entry) {
        if (path_text(entry.path().filename()).starts_with('.')) return;
        if (is_board_file(entry)) {
            ++count;
        } else if (std::error_code e; entry.is_directory(e) && !e) {
            for_each_entry(entry.path(), [&](const fs::directory_entry& inner) {
                if (is_board_file(inner)) ++count;
            });
        }
    });
    return count;
}

std::string scan_reply_body(std::string_view request_body) {
    std::optional<std::string> path = extract_json_str_field(request_body, "path");
    std::uint64_t count = path && !path->empty() ? count_boards(path_from_text(*path)) : 0;
    return "{\"count\":" + std::to_string(count) + "}";
}

}  // namespace tessarine

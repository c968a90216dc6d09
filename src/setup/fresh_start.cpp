#include "setup/fresh_start.h"

#include <chrono>
#include <vector>

#include "storage/path_text.h"

namespace tessarine {
namespace fs = std::filesystem;

fs::path fresh_start_backup_folder(const fs::path& boards, std::uint64_t unix_seconds) {
    return boards / ".backups" / ("pre-fresh-start-" + std::to_string(unix_seconds));
}

void archive_boards_for_fresh_start(const fs::path& boards) {
    auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    archive_boards_for_fresh_start(boards, seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds));
}

void archive_boards_for_fresh_start(const fs::path& boards, std::uint64_t unix_seconds) {
    std::error_code error;
    if (fs::file_status status = fs::status(boards, error); error || !fs::exists(status)) {
        fs::create_directories(boards, error);
        if (error) return;
        fs::create_directory(boards / "Personal", error);
        return;
    }
    fs::path backup = fresh_start_backup_folder(boards, unix_seconds);
    fs::create_directories(backup, error);
    if (error || !fs::is_directory(backup, error)) return;

    // The listing is taken whole first: renaming while iterating would disturb it.
    std::vector<fs::path> names;
    fs::directory_iterator it(boards, error);
    if (!error) {
        for (fs::directory_iterator end; it != end; it.increment(error)) {
            if (error) break;
            names.push_back(it->path().filename());
        }
    }
    for (const fs::path& name : names) {
        std::string text = path_text(name);
        if (text.starts_with('.')) continue;
        fs::rename(boards / name, backup / path_from_text(text), error);
    }
    fs::create_directory(boards / "Personal", error);
}

}  // namespace tessarine

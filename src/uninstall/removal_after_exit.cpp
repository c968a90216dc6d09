#include "uninstall/removal_after_exit.h"

#include <algorithm>

#include "base/text.h"
#include "storage/leftover_name.h"

namespace tessarine {
namespace {

constexpr int kTries = 20;
constexpr auto kFirstPause = std::chrono::milliseconds(50);
constexpr auto kLongestPause = std::chrono::milliseconds(2000);
// Far more files than an uninstall ever sets aside; a longer run of variables is not read.
constexpr int kMostFiles = 64;

std::wstring variable_name(std::string_view suffix) {
    return wide_from_utf8(std::string(kRemovalVariableStem) + "_" + std::string(suffix));
}

// Whether the file is one to delete: a set-aside name, and a plain file (not a folder nor a link).
bool deletable(const Path& file, host::Files& files) {
    if (!is_leftover_name(file.name())) return false;
    host::Result<host::Entry> entry = files.entry(file);
    return entry && !entry->folder && !entry->link;
}

}  // namespace

RemovalAfterExit removal_of(const SelfRemovalPlan& plan) {
    RemovalAfterExit removal;
    for (const RemovalFile& file : plan.files) removal.files.push_back(file.path);
    removal.folder = plan.folder;
    return removal;
}

std::vector<host::EnvironmentVariable> removal_variables(const RemovalAfterExit& removal) {
    std::vector<host::EnvironmentVariable> variables;
    for (std::size_t i = 0; i < removal.files.size(); ++i) {
        variables.push_back({variable_name(std::to_string(i + 1)), removal.files[i].native()});
    }
    if (removal.folder) variables.push_back({variable_name("DIR"), removal.folder->native()});
    return variables;
}

RemovalAfterExit removal_from_variables(
    const std::function<std::optional<std::wstring>(std::wstring_view name)>& variable) {
    RemovalAfterExit removal;
    for (int i = 1; i <= kMostFiles; ++i) {
        std::optional<std::wstring> file = variable(variable_name(std::to_string(i)));
        if (!file || file->empty()) break;
        removal.files.emplace_back(std::move(*file));
    }
    if (std::optional<std::wstring> folder = variable(variable_name("DIR"));
        folder && !folder->empty()) {
        removal.folder = Path(std::move(*folder));
    }
    return removal;
}

RemovalDone remove_after_exit(const RemovalAfterExit& removal, host::Files& files,
                              const std::function<void(std::chrono::milliseconds)>& pause) {
    std::vector<Path> pending;
    for (const Path& file : removal.files) {
        if (deletable(file, files)) pending.push_back(file);
    }
    auto wait = kFirstPause;
    for (int tries = 1; !pending.empty(); ++tries) {
        std::erase_if(pending, [&](const Path& file) {
            host::Result<> deleted = files.delete_file(file);
            return deleted || host::is_not_found(deleted.error());
        });
        if (pending.empty() || tries == kTries) break;
        pause(wait);
        wait = std::min(wait * 2, kLongestPause);
    }
    RemovalDone done{.left = std::move(pending)};
    if (removal.folder) {
        host::Result<host::Entry> entry = files.entry(*removal.folder);
        if (entry && entry->folder && !entry->link) {
            done.folder_removed = files.remove_folder(*removal.folder).has_value();
        }
    }
    return done;
}

}  // namespace tessarine

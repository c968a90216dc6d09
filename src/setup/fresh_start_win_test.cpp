#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "setup/fresh_start.h"

namespace tessarine {
namespace {

namespace fs = std::filesystem;

// A boards folder whose folders list the given entries and that records every rename. Wine's file
// system cannot hold a name with an unpaired surrogate (it refuses to create one), so the listing
// comes from here; from the listing on, the names take the same way as on Windows.
class ListedFolder final : public TreeOps {
public:
    struct Entry {
        std::wstring name;
        bool directory = false;
    };
    explicit ListedFolder(std::map<std::wstring, std::vector<Entry>> folders)
        : folders_(std::move(folders)) {}

    std::optional<TreeEntry> look(const fs::path& path) override {
        return TreeEntry{path, true, false};
    }
    std::optional<std::vector<TreeEntry>> list(const fs::path&) override { return std::nullopt; }
    bool remove_file(const TreeEntry&) override { return false; }
    bool remove_directory(const TreeEntry&) override { return false; }
    EntryKind follow(const fs::path& path) override {
        return path.native() == LR"(C:\Boards\Personal)" ? EntryKind::missing : EntryKind::folder;
    }
    bool make_directory(const fs::path& folder) override {
        made.push_back(folder.native());
        return true;
    }
    NewFolder make_new_directory(const fs::path& folder) override {
        made.push_back(folder.native());
        return NewFolder::made;
    }
    bool for_each_name(const fs::path& folder,
                       const std::function<void(const NamedEntry&)>& each) override {
        auto it = folders_.find(folder.native());
        if (it == folders_.end()) return false;
        for (const Entry& entry : it->second) each({entry.name, entry.directory, false});
        return true;
    }
    bool rename(const fs::path& from, const fs::path& to) override {
        renames.emplace_back(from.native(), to.native());
        return true;
    }

    std::vector<std::wstring> made;
    std::vector<std::pair<std::wstring, std::wstring>> renames;

private:
    std::map<std::wstring, std::vector<Entry>> folders_;
};

// Names that no UTF-8 text can hold: a lone high surrogate, a lone low one, and a pair in the
// wrong order. Turned into text and back, each would become U+FFFD and the board would land in
// the backup under another name, or in another folder.
TEST(FreshStartWindows, ANameWithAnUnpairedSurrogateKeepsItInTheBackup) {
    const std::wstring top_board =
        L"a\xD800"
        L"b.tessarine";
    const std::wstring work =
        L"\xDC00"
        L"Work";
    const std::wstring inner_board = L"\xDE00\xD83D.tessarine";
    ListedFolder folder({
        {LR"(C:\Boards)", {{top_board}, {work, true}}},
        {LR"(C:\Boards\)" + work, {{inner_board}}},
    });

    archive_boards_for_fresh_start(LR"(C:\Boards)", 1700000000, folder);

    const std::wstring backup = LR"(C:\Boards\.backups\pre-fresh-start-1700000000\)";
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {LR"(C:\Boards\)" + top_board, backup + top_board},
        {LR"(C:\Boards\)" + work + L"\\" + inner_board, backup + work + L"\\" + inner_board},
    };
    EXPECT_EQ(folder.renames, expected);
    EXPECT_EQ(folder.made,
              (std::vector<std::wstring>{LR"(C:\Boards\.backups)",
                                         LR"(C:\Boards\.backups\pre-fresh-start-1700000000)",
                                         backup + work, LR"(C:\Boards\Personal)"}));
}

}  // namespace
}  // namespace tessarine

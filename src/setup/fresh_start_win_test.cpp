#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "setup/fresh_start.h"

namespace tessarine {
namespace {

namespace fs = std::filesystem;

// A boards folder that lists the given names and records every rename. Wine's file system cannot
// hold a name with an unpaired surrogate (it refuses to create one), so the listing comes from
// here; from the listing on, the names take the same way as on Windows.
class ListedFolder final : public TreeOps {
public:
    explicit ListedFolder(std::vector<std::wstring> names) : names_(std::move(names)) {}

    std::optional<TreeEntry> look(const fs::path&) override { return std::nullopt; }
    std::optional<std::vector<TreeEntry>> list(const fs::path&) override { return std::nullopt; }
    bool remove_file(const TreeEntry&) override { return false; }
    bool remove_directory(const TreeEntry&) override { return false; }
    EntryKind follow(const fs::path&) override { return EntryKind::folder; }
    bool make_directory(const fs::path&) override { return true; }
    bool for_each_name(const fs::path&,
                       const std::function<void(const NamedEntry&)>& each) override {
        for (const std::wstring& name : names_) each({name, false, false});
        return true;
    }
    bool rename(const fs::path& from, const fs::path& to) override {
        renames.emplace_back(from.native(), to.native());
        return true;
    }

    std::vector<std::pair<std::wstring, std::wstring>> renames;

private:
    std::vector<std::wstring> names_;
};

// Names that no UTF-8 text can hold: a lone high surrogate, a lone low one, and a pair in the
// wrong order. Turned into text and back, each would become U+FFFD and the board would land in
// the backup under another name.
TEST(FreshStartWindows, ANameWithAnUnpairedSurrogateKeepsItInTheBackup) {
    const std::vector<std::wstring> names = {
        L"a\xD800"
        L"b.tessarine",
        L"\xDC00"
        L"Work",
        L"\xDE00\xD83D.tessarine"};
    ListedFolder folder(names);

    archive_boards_for_fresh_start(LR"(C:\Boards)", 1700000000, folder);

    const std::wstring backup = LR"(C:\Boards\.backups\pre-fresh-start-1700000000\)";
    std::vector<std::pair<std::wstring, std::wstring>> expected;
    for (const std::wstring& name : names)
        expected.emplace_back(LR"(C:\Boards\)" + name, backup + name);
    EXPECT_EQ(folder.renames, expected);
}

}  // namespace
}  // namespace tessarine

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "setup/fresh_start.h"
#include "support/course_fixture.h"
#include "support/files_stand_in.h"

namespace tessarine {
namespace {

// A Windows path text with the platform's separator.
std::wstring w(const std::wstring& text) { return Path(text).native(); }

// A boards folder whose folders list the given entries and that records every rename. Wine's file
// system cannot hold a name with an unpaired surrogate (it refuses to create one), so the listing
// comes from here; from the listing on, the names take the same way as on Windows.
class ListedFolder final : public test::RefusingFiles {
public:
    struct Entry {
        std::wstring name;
        bool directory = false;
    };
    explicit ListedFolder(std::map<std::wstring, std::vector<Entry>> folders)
        : folders_(std::move(folders)) {}

    host::Result<host::Entry> entry(const Path&) override { return host::Entry{true, false}; }
    host::Result<host::Kind> kind(const Path& path) override {
        return path.native() == w(LR"(C:\Boards\Personal)") ? host::Kind::missing
                                                            : host::Kind::folder;
    }
    host::Result<> make_folder(const Path& folder) override {
        made.push_back(folder.native());
        return {};
    }
    host::Result<> make_new_folder(const Path& folder) override {
        made.push_back(folder.native());
        return {};
    }
    host::Result<> list(const Path& folder,
                        const std::function<void(const host::Listed&)>& each) override {
        auto it = folders_.find(folder.native());
        if (it == folders_.end()) return std::unexpected(host::Error{"fake", 3});
        for (const Entry& entry : it->second) each({entry.name, entry.directory, false});
        return {};
    }
    host::Result<> rename(const Path& from, const Path& to) override {
        renames.emplace_back(from.native(), to.native());
        return {};
    }

    std::vector<std::wstring> made;
    std::vector<std::pair<std::wstring, std::wstring>> renames;

private:
    std::map<std::wstring, std::vector<Entry>> folders_;
};

// Names that no UTF-8 text can hold: a lone high surrogate, a lone low one, and a pair in the
// wrong order. Turned into text and back, each would become U+FFFD and the board would land in
// the backup under another name, or in another folder.
TEST(FreshStartNames, ANameWithAnUnpairedSurrogateKeepsItInTheBackup) {
    const std::wstring top_board =
        L"a\xD800"
        L"b.tessarine";
    const std::wstring work =
        L"\xDC00"
        L"Work";
    const std::wstring inner_board = L"\xDE00\xD83D.tessarine";
    ListedFolder folder({
        {w(LR"(C:\Boards)"), {{top_board}, {work, true}}},
        {w(LR"(C:\Boards\)" + work), {{inner_board}}},
    });

    (void)archive_boards_for_fresh_start(Path(w(LR"(C:\Boards)")), 1700000000, folder);

    const std::wstring backup = LR"(C:\Boards\.backups\pre-fresh-start-1700000000\)";
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {w(LR"(C:\Boards\)" + top_board), w(backup + top_board)},
        {w(LR"(C:\Boards\)" + work + L"\\" + inner_board), w(backup + work + L"\\" + inner_board)},
    };
    EXPECT_EQ(folder.renames, expected);
    EXPECT_EQ(folder.made,
              (std::vector<std::wstring>{w(LR"(C:\Boards\.backups)"),
                                         w(LR"(C:\Boards\.backups\pre-fresh-start-1700000000)"),
                                         w(backup + work), w(LR"(C:\Boards\Personal)")}));
}

}  // namespace
}  // namespace tessarine

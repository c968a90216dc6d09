#include "uninstall/board_tally.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "support/fs_path.h"

namespace tessarine {
namespace {

namespace fs = std::filesystem;
using test::to_path;

class BoardTallyTest : public testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root_ = fs::temp_directory_path() / ("tessarine-wipe-report-" + std::to_string(random()) +
                                             "-" + std::to_string(random()));
        ASSERT_TRUE(fs::create_directories(root_));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    void files(const fs::path& folder, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            fs::create_directories((folder / name).parent_path());
            std::ofstream(folder / name) << name;
        }
    }
    // The tallies around a real wipe of `boards`, and its report.
    WipeReport wipe(const fs::path& boards) {
        const ProtectedFolders none(to_path(root_ / "home"), {});
        const WipeMode mode = choose_wipe_mode(to_path(boards), none, {});
        const BoardTally before = tally_boards(to_path(boards), host::system_files());
        wipe_boards_folder(to_path(boards), none, {}, host::system_files());
        return wipe_report(mode, before, tally_boards(to_path(boards), host::system_files()));
    }

    fs::path root_;
};

TEST_F(BoardTallyTest, ASharedFolderReportsTheBoardsThatWentAndThoseBeyondTheWipesReach) {
    const fs::path boards = root_ / "Work";
    files(boards, {"a.tessarine", "notes.txt", "Sub/b.tessarine", "Sub/Deep/c.tessarine",
                   "Sub/Deep/Deeper/d.tessarine", ".backups/pre-fresh-start-1/Sub/Deep/e.tessarine",
                   ".backups/other/f.tessarine", ".hidden/g.tessarine", ".h.tessarine"});
    const BoardTally before = tally_boards(to_path(boards), host::system_files());
    EXPECT_EQ(before.within_reach, 3u);  // a, b and the archived e
    EXPECT_EQ(before.beyond, 5u);

    const WipeReport report = wipe(boards);
    EXPECT_TRUE(report.folder_used);
    EXPECT_EQ(report.deleted, 3u);
    EXPECT_EQ(report.kept, 5u);
    EXPECT_EQ(report.not_deleted, 0u);
    EXPECT_EQ(wipe_report_text(report),
              "deleted 3 boards; kept 5 in deeper folders; 0 not deleted");
}

TEST_F(BoardTallyTest, TheProductsOwnFolderGoesWithAllItsBoards) {
    const fs::path boards = root_ / "Tessarine";
    files(boards, {"a.tessarine", "Sub/Deep/Deeper/b.tessarine", ".backups/x/c.tessarine"});
    const WipeReport report = wipe(boards);
    EXPECT_EQ(report.deleted, 3u);
    EXPECT_EQ(report.kept, 0u);
    EXPECT_EQ(report.not_deleted, 0u);
    EXPECT_FALSE(fs::exists(boards));
}

TEST(BoardTally, WhatIsLeftOfAWholeFolderWasNotDeletedAndNothingCountsBelowZero) {
    const BoardTally before{.within_reach = 4, .beyond = 3};
    const BoardTally after{.within_reach = 1, .beyond = 2};
    const WipeReport whole = wipe_report(WipeMode::whole, before, after);
    EXPECT_EQ(whole.deleted, 4u);
    EXPECT_EQ(whole.kept, 0u);
    EXPECT_EQ(whole.not_deleted, 3u);
    const WipeReport shared = wipe_report(WipeMode::boards_only, before, after);
    EXPECT_EQ(shared.kept, 2u);
    EXPECT_EQ(shared.not_deleted, 1u);
    // Boards that arrived while the wipe ran are no boards deleted.
    EXPECT_EQ(wipe_report(WipeMode::boards_only, after, before).deleted, 0u);
    // What is not a folder that can be listed holds no boards.
    EXPECT_EQ(
        tally_boards(Path::from_text("/nonexistent/tessarine-wipe-report"), host::system_files())
            .total(),
        0u);
}

}  // namespace
}  // namespace tessarine

#include "setup/fresh_start.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

#include "base/windows_path.h"

namespace tessarine {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kSeconds = 1700000000;
const std::string kBackup = ".backups/pre-fresh-start-1700000000";

// A fresh folder of the test's own under the temporary directory, removed afterwards.
class FreshStart : public testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root_ = fs::temp_directory_path() /
                ("tessarine-fresh-" + std::to_string(random()) + "-" + std::to_string(random()));
        ASSERT_TRUE(fs::create_directories(root_));
        boards_ = root_ / "Boards";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path at(const std::string& relative) const { return boards_ / path_from_text(relative); }

    void file(const std::string& relative, const std::string& content = "{}") {
        fs::path path = at(relative);
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    void folder(const std::string& relative) { fs::create_directories(at(relative)); }

    std::string content(const std::string& relative) const {
        std::ifstream in(at(relative), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The names in a folder (under the boards folder), or "(missing)".
    std::set<std::string> names(const std::string& relative = ".") const {
        std::error_code error;
        fs::directory_iterator it(at(relative), error);
        if (error) return {"(missing)"};
        std::set<std::string> found;
        for (const fs::directory_entry& entry : it)
            found.insert(path_text(entry.path().filename()));
        return found;
    }

    fs::path root_;
    fs::path boards_;
};

using Names = std::set<std::string>;

TEST_F(FreshStart, MovesEverythingButDotEntriesIntoANewBackup) {
    file("a.tessarine", "board a");
    file("Work/w.tessarine", "board w");
    file(".hidden", "hidden");
    file(".backups/pre-fresh-start-1/old.tessarine", "old");

    archive_boards_for_fresh_start(boards_, kSeconds);

    EXPECT_EQ(names(), (Names{".backups", ".hidden", "Personal"}));
    EXPECT_EQ(names("Personal"), Names{});
    EXPECT_EQ(names(".backups"), (Names{"pre-fresh-start-1", "pre-fresh-start-1700000000"}));
    EXPECT_EQ(names(kBackup), (Names{"a.tessarine", "Work"}));
    EXPECT_EQ(content(kBackup + "/a.tessarine"), "board a");
    EXPECT_EQ(content(kBackup + "/Work/w.tessarine"), "board w");
    EXPECT_EQ(content(".hidden"), "hidden");
    EXPECT_EQ(content(".backups/pre-fresh-start-1/old.tessarine"), "old");
}

TEST_F(FreshStart, APersonalFolderIsMovedWholeAndReplacedByAnEmptyOne) {
    file("Personal/p.tessarine", "mine");
    file("Personal/sub/q.tessarine", "also mine");

    archive_boards_for_fresh_start(boards_, kSeconds);

    EXPECT_EQ(names(), (Names{".backups", "Personal"}));
    EXPECT_EQ(names("Personal"), Names{});
    EXPECT_EQ(content(kBackup + "/Personal/p.tessarine"), "mine");
    EXPECT_EQ(content(kBackup + "/Personal/sub/q.tessarine"), "also mine");
}

TEST_F(FreshStart, KeepsNamesThatAreNotAscii) {
    file("Zo\xC3\xAB \xE2\x9C\x93.tessarine", "z");  // the name goes through text and back
    archive_boards_for_fresh_start(boards_, kSeconds);
    EXPECT_EQ(names(kBackup), Names{"Zo\xC3\xAB \xE2\x9C\x93.tessarine"});
}

TEST_F(FreshStart, FreshStartsInDifferentSecondsLieSideBySide) {
    file("a.tessarine");
    archive_boards_for_fresh_start(boards_, kSeconds);
    file("b.tessarine");
    archive_boards_for_fresh_start(boards_, kSeconds + 1);

    EXPECT_EQ(names(".backups"),
              (Names{"pre-fresh-start-1700000000", "pre-fresh-start-1700000001"}));
    EXPECT_EQ(names(kBackup), Names{"a.tessarine"});
    // The second one took the empty Personal folder that the first one left.
    EXPECT_EQ(names(".backups/pre-fresh-start-1700000001"), (Names{"b.tessarine", "Personal"}));
    EXPECT_EQ(names(), (Names{".backups", "Personal"}));
}

TEST_F(FreshStart, FreshStartsInTheSameSecondShareTheBackup) {
    file("a.tessarine");
    archive_boards_for_fresh_start(boards_, kSeconds);
    file("b.tessarine");
    archive_boards_for_fresh_start(boards_, kSeconds);

    EXPECT_EQ(names(".backups"), Names{"pre-fresh-start-1700000000"});
    EXPECT_EQ(names(kBackup), (Names{"a.tessarine", "b.tessarine", "Personal"}));
    EXPECT_EQ(names(), (Names{".backups", "Personal"}));
}

TEST_F(FreshStart, AMissingBoardsFolderIsCreatedWithPersonalOnly) {
    boards_ = root_ / "not" / "there" / "Boards";
    archive_boards_for_fresh_start(boards_, kSeconds);
    EXPECT_EQ(names(), Names{"Personal"});
    EXPECT_EQ(names("Personal"), Names{});
}

TEST_F(FreshStart, ABoardsPathNamingAFileChangesNothing) {
    std::ofstream(boards_, std::ios::binary) << "not a folder";
    archive_boards_for_fresh_start(boards_, kSeconds);
    EXPECT_TRUE(fs::is_regular_file(boards_));
    std::ifstream in(boards_, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a folder");
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}

TEST_F(FreshStart, AFolderOfDotEntriesOnlyGetsAnEmptyBackupAndPersonal) {
    file(".a", "a");
    folder(".b");
    archive_boards_for_fresh_start(boards_, kSeconds);
    EXPECT_EQ(names(), (Names{".a", ".b", ".backups", "Personal"}));
    EXPECT_EQ(names(kBackup), Names{});
    EXPECT_EQ(names("Personal"), Names{});

    fs::remove_all(boards_);
    fs::create_directories(boards_);
    archive_boards_for_fresh_start(boards_, 0);
    EXPECT_EQ(names(), (Names{".backups", "Personal"}));
    EXPECT_EQ(names(".backups"), Names{"pre-fresh-start-0"});
}

TEST_F(FreshStart, TheBackupIsNamedAfterTheSystemClock) {
    EXPECT_EQ(fresh_start_backup_folder(boards_, 0), boards_ / ".backups" / "pre-fresh-start-0");
    EXPECT_EQ(fresh_start_backup_folder(boards_, 18446744073709551615u).filename(),
              "pre-fresh-start-18446744073709551615");

    auto seconds = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    file("a.tessarine");
    auto before = seconds();
    archive_boards_for_fresh_start(boards_);
    auto after = seconds();
    Names backups = names(".backups");
    ASSERT_EQ(backups.size(), 1u);
    std::string name = *backups.begin();
    ASSERT_TRUE(name.starts_with("pre-fresh-start-")) << name;
    long long stamp = std::stoll(name.substr(16));
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

}  // namespace
}  // namespace tessarine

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
#include "support/fs_path.h"

namespace tessarine {
namespace {

namespace fs = std::filesystem;
using test::to_fs;
using test::to_path;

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

    fs::path at(const std::string& relative) const {
        return boards_ / to_fs(Path::from_text(relative));
    }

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
            found.insert(to_path(entry.path().filename()).text());
        return found;
    }

    fs::path root_;
    fs::path boards_;
};

using Names = std::set<std::string>;

// Makes `link` a symbolic link to the folder `target`. The platform's library cannot under Wine,
// where the tests that need one are skipped; the Windows tests make their links through Unix.
bool link_folder(const fs::path& target, const fs::path& link) {
    std::error_code error;
    fs::create_directory_symlink(target, link, error);
    return !error;
}

TEST_F(FreshStart, MovesOnlyTheBoardFilesKeepingTheirPlaces) {
    file("a.tessarine", "board a");
    file("report.pdf", "mine");
    file("Shout.TESSARINE", "not a board");
    file("Work/w.tessarine", "board w");
    file("Work/notes.txt", "mine");
    file("Work/Deep/d.tessarine", "two levels down");
    file("Personal/p.tessarine", "board p");
    file("Personal/taxes-2024.pdf", "mine");
    file(".hidden", "hidden");
    file(".x.tessarine", "a dot entry at the top");
    file(".backups/pre-fresh-start-1/old.tessarine", "old");
    folder("Empty");

    (void)archive_boards_for_fresh_start(to_path(boards_), kSeconds, host::system_files());

    EXPECT_EQ(names(), (Names{".backups", ".hidden", ".x.tessarine", "Shout.TESSARINE", "Empty",
                              "Personal", "Work", "report.pdf"}));
    EXPECT_EQ(names("Work"), (Names{"Deep", "notes.txt"}));
    EXPECT_EQ(names("Personal"), Names{"taxes-2024.pdf"});
    EXPECT_EQ(names(".backups"), (Names{"pre-fresh-start-1", "pre-fresh-start-1700000000"}));
    // Only folders that had boards appear in the backup.
    EXPECT_EQ(names(kBackup), (Names{"a.tessarine", "Personal", "Work"}));
    EXPECT_EQ(content(kBackup + "/a.tessarine"), "board a");
    EXPECT_EQ(content(kBackup + "/Work/w.tessarine"), "board w");
    EXPECT_EQ(names(kBackup + "/Work"), Names{"w.tessarine"});
    EXPECT_EQ(content(kBackup + "/Personal/p.tessarine"), "board p");
    EXPECT_EQ(content("Work/Deep/d.tessarine"), "two levels down");
    EXPECT_EQ(content("report.pdf"), "mine");
    EXPECT_EQ(content(".backups/pre-fresh-start-1/old.tessarine"), "old");
}

TEST_F(FreshStart, MakesAMissingPersonalFolderAndKeepsAnExistingOne) {
    file("a.tessarine");
    (void)archive_boards_for_fresh_start(to_path(boards_), kSeconds, host::system_files());
    EXPECT_EQ(names("Personal"), Names{});

    file("Personal/photo.jpg", "mine");
    (void)archive_boards_for_fresh_start(to_path(boards_), kSeconds + 1, host::system_files());
    EXPECT_EQ(names("Personal"), Names{"photo.jpg"});
}

TEST_F(FreshStart, KeepsNamesThatAreNotAscii) {
    file("Zo\xC3\xAB \xE2\x9C\x93.tessarine", "z");  // the name goes through text and back
    file("\xC3\x89t\xC3\xA9/\xE2\x9C\x93.tessarine", "s");
    (void)archive_boards_for_fresh_start(to_path(boards_), kSeconds, host::system_files());
    EXPECT_EQ(names(kBackup), (Names{"Zo\xC3\xAB \xE2\x9C\x93.tessarine", "\xC3\x89t\xC3\xA9"}));
    EXPECT_EQ(content(kBackup + "/\xC3\x89t\xC3\xA9/\xE2\x9C\x93.tessarine"), "s");
}

TEST_F(FreshStart, FreshStartsInDifferentSecondsLieSideBySide) {
    file("a.tessarine");
    (void)archive_boards_for_fresh_start(to_path(boards_), kSeconds, host::system_files());
    file("b.tessarine");
    (void)archive_boards_for_fresh_start(to_path(boards_), kSeconds + 1, host::system_files());

    EXPECT_EQ(names(".backups"),
              (Names{"pre-fresh-start-1700000000", "pre-fresh-start-1700000001"}));
    EXPECT_EQ(names(kBackup), Names{"a.tessarine"});
    EXPECT_EQ(names(".backups/pre-fresh-start-1700000001"), Names{"b.tessarine"});
    EXPECT_EQ(names(), (Names{".backups", "Personal"}));
}

TEST_F(FreshStart, AFreshStartInTheSameSecondTakesTheNextFreeNameAndReplacesNothing) {
    file("a.tessarine", "first");
    (void)archive_boards_for_fresh_start(to_path(boards_), kSeconds, host::system_files());
    file("a.tessarine", "second");
    // Whatever holds the next name, a folder or a file, is passed over.
    file(".backups/pre-fresh-start-1700000000-2", "a file of that name");
    (void)archive_boards_for_fresh_start(to_path(boards_), kSeconds, host::system_files());
    file("a.tessarine", "third");
    (void)archive_boards_for_fresh_start(to_path(boards_), kSeconds, host::system_files());

    EXPECT_EQ(names(".backups"),
              (Names{"pre-fresh-start-1700000000", "pre-fresh-start-1700000000-2",
                     "pre-fresh-start-1700000000-3", "pre-fresh-start-1700000000-4"}));
    EXPECT_EQ(content(kBackup + "/a.tessarine"), "first");
    EXPECT_EQ(content(".backups/pre-fresh-start-1700000000-2"), "a file of that name");
    EXPECT_EQ(content(kBackup + "-3/a.tessarine"), "second");
    EXPECT_EQ(content(kBackup + "-4/a.tessarine"), "third");
    EXPECT_EQ(to_fs(fresh_start_backup_folder(to_path(boards_), kSeconds, 3)),
              boards_ / ".backups" / "pre-fresh-start-1700000000-3");
}

TEST_F(FreshStart, LinkedFoldersAreNotEntered) {
    const fs::path outside = root_ / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "o.tessarine", std::ios::binary) << "not ours";
    file("a.tessarine");
    fs::create_directories(boards_);
    if (!link_folder(outside, boards_ / "Linked")) GTEST_SKIP() << "no folder links here";
    (void)archive_boards_for_fresh_start(to_path(boards_), kSeconds, host::system_files());
    EXPECT_TRUE(fs::exists(outside / "o.tessarine"));
    EXPECT_EQ(names(kBackup), Names{"a.tessarine"});

    // A linked archive folder takes no boards.
    fs::remove_all(boards_ / ".backups");
    if (!link_folder(outside, boards_ / ".backups")) GTEST_SKIP() << "no folder links here";
    file("b.tessarine");
    (void)archive_boards_for_fresh_start(to_path(boards_), kSeconds, host::system_files());
    EXPECT_TRUE(fs::exists(at("b.tessarine")));
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}

TEST_F(FreshStart, AMissingBoardsFolderIsCreatedWithPersonalOnly) {
    boards_ = root_ / "not" / "there" / "Boards";
    (void)archive_boards_for_fresh_start(to_path(boards_), kSeconds, host::system_files());
    EXPECT_EQ(names(), Names{"Personal"});
    EXPECT_EQ(names("Personal"), Names{});
}

TEST_F(FreshStart, ABoardsPathNamingAFileChangesNothing) {
    std::ofstream(boards_, std::ios::binary) << "not a folder";
    (void)archive_boards_for_fresh_start(to_path(boards_), kSeconds, host::system_files());
    EXPECT_TRUE(fs::is_regular_file(boards_));
    std::ifstream in(boards_, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a folder");
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}

TEST_F(FreshStart, AFolderOfDotEntriesOnlyGetsAnEmptyBackupAndPersonal) {
    file(".a", "a");
    folder(".b");
    (void)archive_boards_for_fresh_start(to_path(boards_), kSeconds, host::system_files());
    EXPECT_EQ(names(), (Names{".a", ".b", ".backups", "Personal"}));
    EXPECT_EQ(names(kBackup), Names{});
    EXPECT_EQ(names("Personal"), Names{});

    fs::remove_all(boards_);
    fs::create_directories(boards_);
    (void)archive_boards_for_fresh_start(to_path(boards_), 0, host::system_files());
    EXPECT_EQ(names(), (Names{".backups", "Personal"}));
    EXPECT_EQ(names(".backups"), Names{"pre-fresh-start-0"});
}

TEST_F(FreshStart, TheBackupIsNamedAfterTheSystemClock) {
    EXPECT_EQ(to_fs(fresh_start_backup_folder(to_path(boards_), 0)),
              boards_ / ".backups" / "pre-fresh-start-0");
    EXPECT_EQ(to_fs(fresh_start_backup_folder(to_path(boards_), 18446744073709551615u)).filename(),
              "pre-fresh-start-18446744073709551615");

    auto seconds = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    file("a.tessarine");
    auto before = seconds();
    (void)archive_boards_for_fresh_start(to_path(boards_), host::system_files());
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

#include "storage/board_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "base/windows_path.h"
#include "support/fs_path.h"

namespace tessarine {
namespace {

namespace fs = std::filesystem;
using test::to_fs;
using test::to_path;

// A fresh folder of the test's own under the temporary directory, removed afterwards.
class BoardScan : public testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root_ = fs::temp_directory_path() /
                ("tessarine-scan-" + std::to_string(random()) + "-" + std::to_string(random()));
        ASSERT_TRUE(fs::create_directories(root_));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Makes a file at `relative` (folders along the way included).
    fs::path file(const std::string& relative) {
        fs::path path = root_ / to_fs(Path::from_text(relative));
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "{}";
        return path;
    }
    fs::path folder(const std::string& relative) {
        fs::path path = root_ / to_fs(Path::from_text(relative));
        fs::create_directories(path);
        return path;
    }

    fs::path root_;
};

TEST_F(BoardScan, CountsTheFolderAndOneLevelBelow) {
    file("b/a.tessarine");
    file("b/b.tessarine");
    file("b/s/c.tessarine");
    file("b/s/d.txt");
    file("b/s/t/e.tessarine");  // three levels down: not counted
    EXPECT_EQ(count_boards(to_path(root_ / "b"), host::system_files()), 3u);
}

TEST_F(BoardScan, SkipsDotNamesOnlyAtTheTopLevel) {
    file("b/.x.tessarine");
    file("b/.backups/pre-fresh-start-1/old.tessarine");
    file("b/.backups/direct.tessarine");
    file("b/.hidden/h.tessarine");
    file("b/s/.y.tessarine");  // counted: the inner pass does not look at names
    file("b/s/.tessarine");    // no extension at all
    EXPECT_EQ(count_boards(to_path(root_ / "b"), host::system_files()), 1u);
}

TEST_F(BoardScan, TheExtensionMustBeExactlyLowerCaseTessarine) {
    file("b/a.TESSARINE");
    file("b/a.Tessarine");
    file("b/a.tessarine.bak");
    file("b/a.tessarine.");
    file("b/tessarine");
    file("b/a.tessarinex");
    file("b/a.b.tessarine");                 // counted
    file("b/x.tessarine/inside.tessarine");  // a folder is looked into, never counted itself
    file("b/s/A.TESSARINE");
    EXPECT_EQ(count_boards(to_path(root_ / "b"), host::system_files()), 2u);
}

TEST_F(BoardScan, CountsZeroForWhatIsNotAFolder) {
    fs::path a_file = file("a.tessarine");
    folder("empty");
    EXPECT_EQ(count_boards(to_path(a_file), host::system_files()), 0u);
    EXPECT_EQ(count_boards(to_path(root_ / "missing"), host::system_files()), 0u);
    EXPECT_EQ(count_boards(to_path(root_ / "empty"), host::system_files()), 0u);
    EXPECT_EQ(count_boards(to_path(root_ / "missing" / "deeper"), host::system_files()), 0u);
}

TEST_F(BoardScan, ReadsARelativeFolderAgainstTheWorkingFolder) {
    file("here/a.tessarine");
    struct Restore {
        fs::path before = fs::current_path();
        ~Restore() { fs::current_path(before); }
    } restore;
    fs::current_path(root_ / "here");
    EXPECT_EQ(count_boards(Path::from_text("."), host::system_files()), 1u);
}

TEST_F(BoardScan, FollowsLinks) {
    fs::path board = file("elsewhere/linked.tessarine");
    fs::path other = folder("other");
    file("other/o1.tessarine");
    file("other/deep/o2.tessarine");
    fs::path b = folder("b");
    folder("b/s");
    std::error_code error;
    fs::create_symlink(board, b / "link.tessarine", error);
    if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
    fs::create_directory_symlink(other, b / "linked-folder", error);
    ASSERT_FALSE(error) << error.message();
    fs::create_symlink(board, b / "s" / "inner.tessarine", error);
    ASSERT_FALSE(error) << error.message();
    fs::create_symlink(root_ / "missing.tessarine", b / "dangling.tessarine", error);
    ASSERT_FALSE(error) << error.message();
    // link.tessarine, o1.tessarine through the folder link and s/inner.tessarine; the dangling
    // link is no regular file, and other/deep is too deep.
    EXPECT_EQ(count_boards(to_path(b), host::system_files()), 3u);
    EXPECT_EQ(count_boards(to_path(b / "linked-folder"), host::system_files()), 2u);
}

TEST_F(BoardScan, TakesThePathVerbatim) {
    file("b/a.tessarine");
    // Trailing and doubled separators are the folder itself; surrounding spaces are not trimmed.
    std::string text = to_path(root_ / "b").text();
    EXPECT_EQ(count_boards(Path::from_text(text + "/"), host::system_files()), 1u);
    EXPECT_EQ(count_boards(Path::from_text(" " + text), host::system_files()), 0u);
}

TEST(IsBoardFileName, ExtensionRule) {
    struct NameCase {
        const char* name;
        bool board;
    };
    const NameCase cases[] = {
        {"a.tessarine", true},
        {"a.b.tessarine", true},
        {".a.tessarine", true},
        {"..tessarine", true},
        {"\xC3\xA9t\xC3\xA9.tessarine", true},
        {".tessarine", false},  // Its only full stop is the first character: no extension.
        {"tessarine", false},
        {"a.TESSARINE", false},
        {"a.Tessarine", false},
        {"a.tessarine.bak", false},
        {"a.tessarine.", false},
        {"a.tessarine ", false},
        {"a.tessarines", false},
        {"atessarine", false},
        {"", false},
        {".", false},
        {"..", false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_board_file_name(Path::from_text(c.name).native()), c.board);
    }
}

}  // namespace
}  // namespace tessarine

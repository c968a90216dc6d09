#include "uninstall/boards_wipe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "base/text.h"
#include "support/fs_path.h"

namespace tessarine {
namespace {

namespace fs = std::filesystem;
using test::to_path;

Path wide_path(const wchar_t* text) { return Path::from_text(utf8_from_wide(text)); }

constexpr const wchar_t* kHome = LR"(C:\Users\u)";

// The home folder's usual folders, as the shell or the environment would name them.
std::vector<Path> known_folders(const wchar_t* home = kHome) {
    std::vector<Path> known;
    for (const wchar_t* name : {L"Desktop", L"Documents", L"Downloads", L"Music", L"Pictures",
                                L"Videos", L"OneDrive", L"AppData\\Local", L"AppData\\Roaming"}) {
        known.push_back(wide_path((std::wstring(home) + L"\\" + name).c_str()));
    }
    known.push_back(wide_path(LR"(C:\Program Files)"));
    return known;
}

struct ProtectedCase {
    const wchar_t* folder;
    const wchar_t* home;
    bool protected_;
};

void check(const ProtectedCase& c) {
    SCOPED_TRACE(utf8_from_wide(std::wstring(L"folder=") + c.folder + L" home=" + c.home));
    const std::vector<Path> known = known_folders(c.home);
    EXPECT_EQ(ProtectedFolders(wide_path(c.home), known).contains(wide_path(c.folder)),
              c.protected_);
}

TEST(ProtectedFolders, Roots) {
    const ProtectedCase cases[] = {
        {LR"(C:\)", kHome, true},
        {LR"(C:)", kHome, true},
        {LR"(c:/)", kHome, true},
        {LR"(D:\\)", kHome, true},
        {LR"(\)", kHome, true},
        {LR"(/)", kHome, true},
        {LR"(\\server\share)", kHome, true},
        {LR"(\\server\share\)", kHome, true},
        {LR"(//server/share)", kHome, true},
        {LR"(\\server)", kHome, true},
        {LR"(\\?\C:\)", kHome, true},
        {LR"(\\?\UNC\server\share)", kHome, true},
        {LR"(C:\..)", kHome, true},  // ".." never climbs above the root.
        {LR"(D:\Boards\..)", kHome, true},
        // Roots count also without a home folder.
        {LR"(C:\)", L"", true},
        {LR"(\\server\share)", L"", true},
        // A share's subfolder is not a root.
        {LR"(\\server\share\Boards)", kHome, false},
        {LR"(\\?\UNC\server\share\Boards)", kHome, false},
    };
    for (const ProtectedCase& c : cases) check(c);
}

TEST(ProtectedFolders, HomeItsAncestorsAndTheKnownFolders) {
    const ProtectedCase cases[] = {
        {LR"(C:\Users\u)", kHome, true},
        {LR"(C:\Users)", kHome, true},
        {LR"(C:\Users\u\Desktop)", kHome, true},
        {LR"(C:\Users\u\Documents)", kHome, true},
        {LR"(C:\Users\u\OneDrive)", kHome, true},
        {LR"(C:\Users\u\AppData\Local)", kHome, true},
        {LR"(C:\Users\u\AppData\Roaming)", kHome, true},
        {LR"(C:\Program Files)", kHome, true},
        // Spelling differences Windows ignores.
        {LR"(c:\users\U\DOCUMENTS)", kHome, true},
        {LR"(C:/Users/u/Documents/)", kHome, true},
        {LR"(C:\\Users\\\u\\Documents\\)", kHome, true},
        {LR"(C:\Users\u\.\Documents)", kHome, true},
        {LR"(C:\Users\u\Documents\Tessarine\..)", kHome, true},
        {LR"(C:\Users\u\Documents.)", kHome, true},
        {LR"(C:\Users\u\Documents. .)", kHome, true},
        {LR"(\\?\C:\Users\u\Documents)", kHome, true},
        {LR"(C:\Users\u)", LR"(c:/users/u/)", true},
        {LR"(\Users\u\Music)", kHome, true},  // Rooted on the current drive.
        // Non-ASCII names compare without case too.
        {L"C:\\Users\\\u00c9MILE\\DOCUMENTS", L"C:\\Users\\\u00e9mile", true},
        {L"C:\\\u0414\u041e\u041a", L"C:\\\u0434\u043e\u043a\\u", true},
        // UNC homes.
        {LR"(\\srv\home\u\Pictures)", LR"(\\SRV\Home\u)", true},
        {LR"(\\srv\home)", LR"(\\srv\home\u)", true},
    };
    for (const ProtectedCase& c : cases) check(c);
}

TEST(ProtectedFolders, OtherFoldersAreNot) {
    const ProtectedCase cases[] = {
        {LR"(C:\Users\u\Documents\Tessarine)", kHome, false},
        {LR"(C:\Users\u\Documents\Work)", kHome, false},
        {LR"(D:\Boards)", kHome, false},
        {LR"(C:\Users\u\Documents2)", kHome, false},
        {LR"(C:\Users\u\AppData)", kHome, false},
        {LR"(C:\Users\u\AppData\Local\Tessarine)", kHome, false},
        {LR"(C:\Users\uu)", kHome, false},
        {LR"(C:\Users\v)", kHome, false},
        {LR"(C:\Documents)", kHome, false},
        {LR"(D:\Users\u)", kHome, false},  // Another drive.
        {LR"(\\other\share\u)", LR"(\\srv\share\u)", false},
        {LR"(C:\Users\u\Documents...x)", kHome, false},
        // Without a home folder only roots and the known folders are.
        {LR"(C:\Users\u)", L"", false},
        // A relative path is not resolved against the working folder.
        {LR"(Users\u)", kHome, false},
        {LR"(..)", kHome, false},
    };
    for (const ProtectedCase& c : cases) check(c);
    // A relative path naming the working folder itself is a root.
    for (const wchar_t* folder : {L"", L".", LR"(a\..)"}) check({folder, kHome, true});
}

TEST(ChooseWipeMode, OnlyAFolderNamedTessarineThatHoldsNothingElseOfOursGoesWhole) {
    const std::vector<Path> known = known_folders();
    const ProtectedFolders protected_folders(wide_path(kHome), known);
    const std::vector<Path> product = {
        wide_path(LR"(C:\Users\u\AppData\Roaming\Tessarine)"),
        wide_path(LR"(C:\Users\u\AppData\Local\Tessarine)"),
        wide_path(LR"(C:\Users\u\AppData\Local\Programs\Tessarine)"),
        wide_path(LR"(D:\Apps\Tessarine\bin)"),
    };
    struct Case {
        const wchar_t* boards;
        WipeMode mode;
    };
    const Case cases[] = {
        {LR"(C:\Users\u\Documents\Tessarine)", WipeMode::whole},
        {LR"(c:\users\u\documents\TESSARINE\)", WipeMode::whole},
        {LR"(C:\Users\u\Documents\Tessarine.)", WipeMode::whole},
        {LR"(C:\Users\u\OneDrive\Tessarine)", WipeMode::whole},
        {LR"(E:\Tessarine)", WipeMode::whole},
        {LR"(\\server\share\Tessarine)", WipeMode::whole},
        // Any other name is the user's.
        {LR"(D:\Boards)", WipeMode::boards_only},
        {LR"(C:\Users\u\Documents\Tessarine2)", WipeMode::boards_only},
        {LR"(C:\Users\u\Documents)", WipeMode::boards_only},
        {LR"(C:\Users\u\OneDrive)", WipeMode::boards_only},
        {LR"(C:\Users\u\AppData\Local)", WipeMode::boards_only},
        {LR"(C:\Users\u\AppData\Roaming)", WipeMode::boards_only},
        {LR"(C:\Users\u\AppData\Local\Programs)", WipeMode::boards_only},
        {LR"(C:\)", WipeMode::boards_only},
        // The product's own folders, and a folder that holds one of them.
        {LR"(C:\Users\u\AppData\Roaming\Tessarine)", WipeMode::boards_only},
        {LR"(C:\Users\u\AppData\Local\Tessarine)", WipeMode::boards_only},
        {LR"(C:\Users\u\AppData\Local\Programs\TESSARINE)", WipeMode::boards_only},
        {LR"(D:\Apps\Tessarine)", WipeMode::boards_only},
        // Inside one of them, a folder named Tessarine is the product's own.
        {LR"(D:\Apps\Tessarine\bin\Tessarine)", WipeMode::whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8_from_wide(c.boards));
        EXPECT_EQ(choose_wipe_mode(wide_path(c.boards), protected_folders, product), c.mode);
    }

    // A home folder, or a known folder, that happens to be named Tessarine is the user's.
    const std::vector<Path> none;
    EXPECT_EQ(choose_wipe_mode(wide_path(LR"(C:\Users\Tessarine)"),
                               ProtectedFolders(wide_path(LR"(C:\Users\Tessarine)"), none), none),
              WipeMode::boards_only);
    const std::vector<Path> known_tessarine = {wide_path(LR"(D:\Tessarine)")};
    EXPECT_EQ(choose_wipe_mode(wide_path(LR"(d:\tessarine)"),
                               ProtectedFolders(wide_path(kHome), known_tessarine), none),
              WipeMode::boards_only);
}

TEST(ChooseWipeMode, AProtectedFolderAnywhereInsideKeepsTheFolderFromGoingWhole) {
    const std::vector<Path> none;
    // A redirected Documents, a home folder, deep inside the folder named Tessarine.
    const std::vector<Path> redirected = {wide_path(LR"(E:\Tessarine\Sync\Documents)")};
    const ProtectedFolders guarded(wide_path(LR"(D:\Tessarine\Users\u)"), redirected);
    for (const wchar_t* boards : {LR"(E:\Tessarine)", LR"(e:\TESSARINE\)", LR"(D:\Tessarine)"}) {
        SCOPED_TRACE(utf8_from_wide(boards));
        EXPECT_EQ(choose_wipe_mode(wide_path(boards), guarded, none), WipeMode::boards_only);
    }
    EXPECT_EQ(choose_wipe_mode(wide_path(LR"(E:\Tessarine2\Tessarine)"), guarded, none),
              WipeMode::whole);
    EXPECT_EQ(choose_wipe_mode(wide_path(LR"(E:\Tessarine\Sync\Tessarine)"), guarded, none),
              WipeMode::whole);

    // What a linked boards folder really is decides as well as its name.
    const std::vector<Path> known = known_folders();
    const ProtectedFolders protected_folders(wide_path(kHome), known);
    struct Case {
        const wchar_t* real;
        WipeMode mode;
    };
    const Case cases[] = {
        {LR"(C:\Users\u\Documents)", WipeMode::boards_only},
        {LR"(C:\Users\u)", WipeMode::boards_only},
        {LR"(C:\Users)", WipeMode::boards_only},
        {LR"(C:\Users\u\AppData\Roaming\Tessarine)", WipeMode::whole},
        {LR"(F:\Elsewhere\Tessarine)", WipeMode::whole},
    };
    const std::vector<Path> product = {wide_path(LR"(F:\Apps\Tessarine)")};
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8_from_wide(c.real));
        EXPECT_EQ(choose_wipe_mode(wide_path(LR"(D:\Links\Tessarine)"), protected_folders,
                                   product, wide_path(c.real)),
                  c.mode);
    }
    EXPECT_EQ(choose_wipe_mode(wide_path(LR"(D:\Links\Tessarine)"), protected_folders, product,
                               wide_path(LR"(F:\Apps)")),
              WipeMode::boards_only)
        << "really the folder that holds the install";
}

// A fresh folder of the test's own under the temporary directory, removed afterwards.
class Wipe : public testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root_ = fs::temp_directory_path() /
                ("tessarine-wipe-" + std::to_string(random()) + "-" + std::to_string(random()));
        ASSERT_TRUE(fs::create_directories(root_));
        home_ = root_ / "home";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    void file(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << path.filename().string();
    }

    // Every path under `folder`, relative to it, folders with a trailing "/".
    std::set<std::string> tree(const fs::path& folder) const {
        std::set<std::string> found;
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            std::string name = it->path().lexically_relative(folder).generic_string();
            if (it->is_directory() && !it->is_symlink()) name += "/";
            found.insert(name);
        }
        return found;
    }

    void wipe(const fs::path& boards, const std::vector<fs::path>& known = {},
              const std::vector<fs::path>& product = {}) {
        std::vector<Path> known_paths, product_paths;
        for (const fs::path& folder : known) known_paths.push_back(to_path(folder));
        for (const fs::path& folder : product) product_paths.push_back(to_path(folder));
        wipe_boards_folder(to_path(boards), ProtectedFolders(to_path(home_), known_paths),
                           product_paths, host::system_files());
    }

    fs::path root_;
    fs::path home_;
};

using Tree = std::set<std::string>;

// Makes `link` a symbolic link to the folder `target`. The platform's library cannot under Wine,
// where the tests that need one are skipped; the Windows tests make their links through Unix.
bool link_folder(const fs::path& target, const fs::path& link) {
    std::error_code error;
    fs::create_directory_symlink(target, link, error);
    return !error;
}

TEST_F(Wipe, ASharedFolderLosesItsBoardsAndTheFoldersThatThisLeftEmptyOnly) {
    const fs::path boards = root_ / "Work";
    for (const char* name : {"a.tessarine",
                             "report.pdf",
                             ".x.tessarine",
                             "Shout.TESSARINE",
                             "a.tessarine.bak",
                             "Sub/b.tessarine",
                             "Sub/notes.txt",
                             "Sub/Deep/deep.tessarine",
                             "OtherApp/data.db",
                             "Personal/taxes-2024.pdf",
                             "Personal/p.tessarine",
                             "OnlyBoards/c.tessarine",
                             "OnlyBoards/d.tessarine",
                             "Folder.tessarine/e.tessarine",
                             ".hidden/h.tessarine",
                             ".backups/pre-fresh-start-1/old.tessarine",
                             ".backups/pre-fresh-start-1/Work/w.tessarine",
                             ".backups/pre-fresh-start-1/Work/Deeper/x.tessarine",
                             ".backups/pre-fresh-start-2-2/kept.txt",
                             ".backups/pre-fresh-start-2-2/k.tessarine",
                             ".backups/other/o.tessarine"}) {
        file(boards / name);
    }
    fs::create_directories(boards / "Empty");
    fs::create_directories(boards / ".backups" / "pre-fresh-start-3");

    wipe(boards);

    EXPECT_EQ(tree(boards), (Tree{"report.pdf",
                                  ".x.tessarine",
                                  "Shout.TESSARINE",
                                  "a.tessarine.bak",
                                  "Sub/",
                                  "Sub/notes.txt",
                                  "Sub/Deep/",
                                  "Sub/Deep/deep.tessarine",
                                  "OtherApp/",
                                  "OtherApp/data.db",
                                  "Personal/",
                                  "Personal/taxes-2024.pdf",
                                  "Empty/",
                                  ".hidden/",
                                  ".hidden/h.tessarine",
                                  ".backups/",
                                  ".backups/pre-fresh-start-2-2/",
                                  ".backups/pre-fresh-start-2-2/kept.txt",
                                  ".backups/pre-fresh-start-3/",
                                  ".backups/other/",
                                  ".backups/other/o.tessarine"}));
}

TEST_F(Wipe, AnArchiveLeftEmptyGoesWithItsFoldersAndSoDoesTheBoardsFolder) {
    const fs::path boards = root_ / "Boards";
    for (const char* name :
         {"a.tessarine", "Sub/b.tessarine", ".backups/pre-fresh-start-1/Sub/Deeper/c.tessarine"}) {
        file(boards / name);
    }
    wipe(boards);
    EXPECT_FALSE(fs::exists(boards));
}

TEST_F(Wipe, AProtectedFolderStaysEvenWhenThisLeftItEmpty) {
    // The home folder as boards folder, with a known folder in it that held only boards.
    for (const char* name : {"a.tessarine", "Documents/b.tessarine", "Pictures/c.tessarine"}) {
        file(home_ / name);
    }
    wipe(home_, {home_ / "Documents"});
    EXPECT_EQ(tree(home_), (Tree{"Documents/"}));
    wipe(home_ / "Documents", {home_ / "Documents"});
    EXPECT_TRUE(fs::is_directory(home_ / "Documents"));
}

TEST_F(Wipe, LinkedFoldersAreNeverEntered) {
    const fs::path outside = root_ / "outside";
    for (const char* name : {"o.tessarine", "pre-fresh-start-1/p.tessarine"}) file(outside / name);
    const Tree outside_before = tree(outside);

    // A linked subfolder, a linked archive and a link inside an archive.
    const fs::path boards = root_ / "Boards";
    file(boards / "a.tessarine");
    file(boards / ".backups" / "pre-fresh-start-1" / "b.tessarine");
    if (!link_folder(outside, boards / "Linked")) GTEST_SKIP() << "no folder links here";
    if (!link_folder(outside, boards / ".backups" / "pre-fresh-start-9"))
        GTEST_SKIP() << "no folder links here";
    if (!link_folder(outside, boards / ".backups" / "pre-fresh-start-1" / "In"))
        GTEST_SKIP() << "no folder links here";
    wipe(boards);
    EXPECT_EQ(tree(outside), outside_before);
    EXPECT_EQ(tree(boards), (Tree{"Linked", ".backups/", ".backups/pre-fresh-start-9",
                                  ".backups/pre-fresh-start-1/", ".backups/pre-fresh-start-1/In"}));

    // The archive folder itself a link.
    const fs::path other = root_ / "Other";
    file(other / "a.tessarine");
    if (!link_folder(outside, other / ".backups")) GTEST_SKIP() << "no folder links here";
    wipe(other);
    EXPECT_EQ(tree(outside), outside_before);
    EXPECT_EQ(tree(other), (Tree{".backups"}));
}

TEST_F(Wipe, TheProductsOwnFolderGoesWholeAndAMissingOneChangesNothing) {
    const fs::path boards = root_ / "Documents" / "Tessarine";
    for (const char* name : {"a.tessarine", "photo.jpg", "Deep/Deeper/x.txt", ".backups/y"}) {
        file(boards / name);
    }
    wipe(boards);
    EXPECT_FALSE(fs::exists(boards));
    EXPECT_TRUE(fs::is_directory(root_ / "Documents"));

    wipe(root_ / "missing" / "Tessarine");
    EXPECT_EQ(tree(root_), (Tree{"Documents/"}));
}

TEST_F(Wipe, AFolderNamedTessarineThatHoldsTheInstallIsShared) {
    const fs::path boards = root_ / "Tessarine";
    for (const char* name : {"a.tessarine", "Tessarine.exe", "Tessarine.ico"}) file(boards / name);
    wipe(boards, {}, {boards});
    EXPECT_EQ(tree(boards), (Tree{"Tessarine.exe", "Tessarine.ico"}));
}

TEST_F(Wipe, AProtectedFolderReachedThroughALinkIsSeenByWhatItIs) {
    // The known folder is named through a link, and really lies inside the folder named Tessarine;
    // the boards folder is named through a linked parent.
    const fs::path real_parent = root_ / "real";
    const fs::path real_boards = real_parent / "Tessarine";
    for (const char* name : {"a.tessarine", "notes.txt", "Sync/Documents/letter.txt",
                             "Sync/Documents/b.tessarine"}) {
        file(real_boards / name);
    }
    if (!link_folder(real_boards / "Sync" / "Documents", root_ / "Documents"))
        GTEST_SKIP() << "no folder links here";
    if (!link_folder(real_parent, root_ / "linked")) GTEST_SKIP() << "no folder links here";
    const Path boards = to_path(root_ / "linked" / "Tessarine");
    const Path real = to_path(fs::canonical(root_ / "linked" / "Tessarine"));
    const std::vector<Path> known = {to_path(root_ / "Documents")};

    ProtectedFolders by_name(to_path(home_), known);
    EXPECT_EQ(choose_wipe_mode(boards, by_name, {}, real), WipeMode::whole)
        << "the known folder's own name lies elsewhere";
    ProtectedFolders seen(to_path(home_), known);
    seen.see_through_links(host::system_files());
    EXPECT_EQ(choose_wipe_mode(boards, seen, {}, real), WipeMode::boards_only);

    wipe_boards_folder(boards, seen, {}, host::system_files());
    EXPECT_EQ(tree(real_boards), (Tree{"notes.txt", "Sync/", "Sync/Documents/",
                                       "Sync/Documents/letter.txt", "Sync/Documents/b.tessarine"}));
}

}  // namespace
}  // namespace tessarine

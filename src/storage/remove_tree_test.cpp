/*
 * Checks recursive removal against a small in-memory tree that logs each listing and each
 * attempted removal. The tests compare what is left with those logs, which shows both the result
 * and the way taken to it. The fake refuses removals that do not suit the entry and flags the
 * listing of a link, so a walk that entered a link or removed a folder before its content would
 * fail here.
 */
#include "storage/remove_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "support/files_stand_in.h"

namespace tessarine {
namespace {

// An in-memory tree with generic '/'-separated paths. A folder can be removed only once it is
// empty, unless it is a link; removals and listings can be made to fail.
class FakeTree final : public test::RefusingFiles {
public:
    // Parents are not created or checked, so a test adds each folder that the walk is to meet.
    // Adding a path again replaces its node.
    void add_folder(const std::string& path) { nodes_[path] = {true, false}; }
    void add_file(const std::string& path) { nodes_[path] = {false, false}; }
    // A link to a folder has to go through remove_folder, a link to a file through delete_file;
    // to_folder chooses which.
    void add_link(const std::string& path, bool to_folder) { nodes_[path] = {to_folder, true}; }

    host::Result<host::Entry> entry(const Path& path) override {
        auto it = nodes_.find(generic(path));
        if (it == nodes_.end())
            return std::unexpected(host::Error{"fake", host::code::file_not_found});
        return host::Entry{it->second.directory, it->second.link};
    }

    // The callback may remove the child it is given, so the loop runs over a copied list of names
    // and not over the map itself.
    host::Result<> list(const Path& folder,
                        const std::function<void(const host::Listed&)>& each) override {
        std::string name = generic(folder);
        // Recorded before any failure, so a refused listing also shows up in the log.
        listed.push_back(name);
        const Node& node = nodes_.at(name);
        // Listing a link would mean the walk had entered it, which fails the test at once.
        EXPECT_TRUE(node.directory && !node.link) << "listed " << name;
        if (unlistable.contains(name)) return std::unexpected(host::Error{"fake", 5});
        for (const std::string& child : children_of(name)) {
            const Node& entry = nodes_.at(child);
            // Cuts off the folder and its slash: for "r/sub", the child "r/sub/b" is cut at index
            // 6 and gives "b".
            const std::wstring leaf = wide_from_utf8(child.substr(name.size() + 1));
            each({leaf, entry.directory, entry.link});
        }
        return {};
    }

    host::Result<> delete_file(const Path& path) override { return remove(path, "file "); }
    host::Result<> remove_folder(const Path& path) override { return remove(path, "folder "); }

    std::set<std::string> left() const {
        std::set<std::string> names;
        for (const auto& [name, node] : nodes_) names.insert(name);
        return names;
    }

    // Paths in these two sets exist but refuse to be removed or listed. They are written with '/',
    // as the nodes are.
    std::set<std::string> unremovable;
    std::set<std::string> unlistable;
    std::vector<std::string> listed;
    std::vector<std::string> removals;  // "file a" or "folder a", in order

private:
    struct Node {
        bool directory;
        bool link;
    };

    // Joined paths may carry backslashes, while the nodes are keyed with '/'; without this the
    // lookups would miss.
    static std::string generic(const Path& path) {
        std::string text = path.text();
        std::replace(text.begin(), text.end(), '\\', '/');
        return text;
    }

    std::vector<std::string> children_of(const std::string& folder) const {
        std::vector<std::string> children;
        for (const auto& [name, node] : nodes_) {
            // Keeps direct children only. For "r", "r/sub" passes, "r/sub/b" fails because of the
            // slash after index 2, and "rs" fails for want of "r/".
            if (name.size() > folder.size() + 1 && name.starts_with(folder + "/") &&
                name.find('/', folder.size() + 1) == std::string::npos) {
                children.push_back(name);
            }
        }
        return children;
    }

    host::Result<> remove(const Path& path, const std::string& kind) {
        const host::Result<> refused = std::unexpected(host::Error{"fake", 5});
        std::string name = generic(path);
        // Logged before the checks, so removals holds attempts, including refused ones.
        removals.push_back(kind + name);
        auto it = nodes_.find(name);
        if (it == nodes_.end() || unremovable.contains(name)) return refused;
        const Node& node = it->second;
        // The removal asked for must suit the entry: a file, a link or an empty folder.
        if ((kind == "file ") != (!node.directory)) return refused;
        // A link may go while nodes exist beneath its name, since those stand for the content of
        // its target.
        if (node.directory && !node.link && !children_of(name).empty()) return refused;
        nodes_.erase(it);
        return {};
    }

    // Sorted by name, which fixes the order of listing that the tests compare against.
    std::map<std::string, Node> nodes_;
};

// Covers both kinds of link inside a tree, and the order in which content and folders go.
TEST(RemoveTree, RemovesALinkInsideTheTreeWithoutEnteringIt) {
    FakeTree tree;
    tree.add_folder("r");
    tree.add_file("r/a.tessarine");
    tree.add_folder("r/sub");
    tree.add_file("r/sub/b.tessarine");
    tree.add_link("r/junction", true);  // into some other folder of the user's
    // Stored under the junction's name to stand for a file in its target; it must outlive the
    // junction.
    tree.add_file("r/junction/precious");
    tree.add_link("r/file-link", false);

    EXPECT_TRUE(remove_tree(Path(L"r"), tree));
    EXPECT_EQ(tree.listed, (std::vector<std::string>{"r", "r/sub"}));
    // What the junction points at is left alone; the junction itself is gone.
    EXPECT_EQ(tree.left(), std::set<std::string>{"r/junction/precious"});
    // Gives the position of the first matching attempt, or the size of the log when there is none.
    // Being less than the size therefore proves that the attempt was made.
    auto removed = [&](const std::string& what) {
        return std::find(tree.removals.begin(), tree.removals.end(), what) - tree.removals.begin();
    };
    EXPECT_LT(removed("folder r/junction"), std::ssize(tree.removals));
    EXPECT_LT(removed("file r/file-link"), std::ssize(tree.removals));
    // Content has to go before its folder, or the folder would not be empty when its turn comes.
    EXPECT_LT(removed("file r/sub/b.tessarine"), removed("folder r/sub"));
    EXPECT_LT(removed("folder r/sub"), removed("folder r"));
    EXPECT_EQ(tree.removals.back(), "folder r");
}

// The link check applies to the starting path as well, not only to children met on the way.
TEST(RemoveTree, ALinkGivenAsTheTreeIsRemovedItself) {
    FakeTree tree;
    tree.add_link("boards", true);
    tree.add_file("boards/a.tessarine");
    EXPECT_TRUE(remove_tree(Path(L"boards"), tree));
    EXPECT_TRUE(tree.listed.empty());
    // One folder removal and no more: the file behind the link is never attempted.
    EXPECT_EQ(tree.removals, std::vector<std::string>{"folder boards"});
    EXPECT_EQ(tree.left(), std::set<std::string>{"boards/a.tessarine"});
}

TEST(RemoveTree, AFileGivenAsTheTreeIsRemoved) {
    FakeTree tree;
    tree.add_file("settings.json");
    EXPECT_TRUE(remove_tree(Path(L"settings.json"), tree));
    EXPECT_TRUE(tree.left().empty());
}

TEST(RemoveTree, GoesOnPastAFailedRemovalAndReportsIt) {
    FakeTree tree;
    tree.add_folder("r");
    tree.add_folder("r/a");
    tree.add_file("r/a/locked");
    tree.add_file("r/a/free");
    tree.add_folder("r/b");
    tree.add_file("r/b/c");
    tree.add_file("r/d");
    // One refusal spreads upwards: "r/a" still holds the locked file, so it is refused, and then
    // "r" is refused for holding "r/a".
    tree.unremovable.insert("r/a/locked");

    EXPECT_FALSE(remove_tree(Path(L"r"), tree));
    // Everything but the locked file and the folders that hold it went.
    EXPECT_EQ(tree.left(), (std::set<std::string>{"r", "r/a", "r/a/locked"}));
}

TEST(RemoveTree, GoesOnPastAFolderThatCannotBeListed) {
    FakeTree tree;
    tree.add_folder("r");
    tree.add_folder("r/closed");
    tree.add_file("r/closed/x");
    tree.add_folder("r/open");
    tree.add_file("r/open/y");
    tree.add_file("r/z");
    // "r/closed" is still tried after its listing fails, but is refused because "x" remains in it.
    // Its siblings "r/open" and "r/z" must go all the same.
    tree.unlistable.insert("r/closed");

    EXPECT_FALSE(remove_tree(Path(L"r"), tree));
    EXPECT_EQ(tree.left(), (std::set<std::string>{"r", "r/closed", "r/closed/x"}));
}

TEST(RemoveTree, AFolderThatCannotBeRemovedStillLosesItsContent) {
    FakeTree tree;
    tree.add_folder("r");
    tree.add_file("r/x");
    // Only the folder itself refuses, so its file, which is removed first, is gone by the time the
    // failure is met.
    tree.unremovable.insert("r");
    EXPECT_FALSE(remove_tree(Path(L"r"), tree));
    EXPECT_EQ(tree.left(), std::set<std::string>{"r"});
}

// The entry lookup fails before any walk begins, so neither log gains a line.
TEST(RemoveTree, TouchesNothingWhenThePathIsMissing) {
    FakeTree tree;
    tree.add_folder("other");
    (void)remove_tree(Path(L"missing"), tree);  // what it gives is not the point: it must touch nothing
    EXPECT_TRUE(tree.listed.empty());
    EXPECT_TRUE(tree.removals.empty());
}

// Two spared folders at different depths, with removable entries beside them at each level.
TEST(RemoveTreeSparing, KeepsTheSparedFoldersAndTheWayToThem) {
    FakeTree tree;
    for (const char* folder : {"r", "r/Boards", "r/cache", "r/x", "r/x/y", "r/x/y/App"}) {
        tree.add_folder(folder);
    }
    for (const char* file : {"r/settings.json", "r/Boards/a.tessarine", "r/cache/c", "r/x/z",
                             "r/x/y/App/Tessarine.exe", "r/x/y/w"}) {
        tree.add_file(file);
    }
    // Compared as Windows paths: letter case and separators do not matter.
    const std::vector<Path> spared = {Path(L"r/BOARDS/"), Path(L"r\\x\\y\\app"), Path(L"elsewhere/r")};

    EXPECT_TRUE(remove_tree_sparing(Path(L"r"), spared, tree));
    // "r/cache", "r/settings.json", "r/x/z" and "r/x/y/w" are gone, while "r", "r/x" and "r/x/y"
    // stay as the way to what is spared.
    EXPECT_EQ(tree.left(),
              (std::set<std::string>{"r", "r/Boards", "r/Boards/a.tessarine", "r/x", "r/x/y",
                                     "r/x/y/App", "r/x/y/App/Tessarine.exe"}));
    // The spared folders are missing from the log because the walk stops at them without looking
    // inside.
    EXPECT_EQ(tree.listed, (std::vector<std::string>{"r", "r/cache", "r/x", "r/x/y"}));
}

// When the starting path is itself spared, the walk returns before listing and still counts as a
// success.
TEST(RemoveTreeSparing, SparesEverythingWhenTheTreeIsSpared) {
    FakeTree tree;
    tree.add_folder("r");
    tree.add_file("r/a");
    const std::vector<Path> spared = {Path(L"r")};
    EXPECT_TRUE(remove_tree_sparing(Path(L"r"), spared, tree));
    EXPECT_EQ(tree.left(), (std::set<std::string>{"r", "r/a"}));
    EXPECT_TRUE(tree.removals.empty());
}

TEST(RemoveTreeSparing, RemovesTheWholeTreeWhenNothingSparedLiesInIt) {
    FakeTree tree;
    tree.add_folder("r");
    tree.add_folder("r/s");
    tree.add_file("r/s/a");
    // Near misses: "rs" and "r2" only share a first letter with "r", and "other/r/s" only ends
    // like a path in the tree. Matching by plain text prefix or by ending would wrongly spare
    // something.
    const std::vector<Path> spared = {Path(L"rs"), Path(L"other/r/s"), Path(L"r2")};
    EXPECT_TRUE(remove_tree_sparing(Path(L"r"), spared, tree));
    EXPECT_TRUE(tree.left().empty());
}

// A link that leads to a spared folder is neither removed, which would cut the way to it, nor
// entered.
TEST(RemoveTreeSparing, LeavesALinkOnTheWayToASparedFolder) {
    FakeTree tree;
    tree.add_folder("r");
    tree.add_link("r/link", true);
    tree.add_file("r/link/Boards/a.tessarine");
    tree.add_file("r/b");
    const std::vector<Path> spared = {Path(L"r/link/Boards")};
    EXPECT_TRUE(remove_tree_sparing(Path(L"r"), spared, tree));
    // "r/b" is gone, so keeping the link does not stop the removal of its neighbours.
    EXPECT_EQ(tree.left(), (std::set<std::string>{"r", "r/link", "r/link/Boards/a.tessarine"}));
    EXPECT_EQ(tree.listed, std::vector<std::string>{"r"});
}

}  // namespace
}  // namespace tessarine

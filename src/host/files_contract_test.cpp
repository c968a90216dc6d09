// What every host::Files promises (host/files.h), checked over the system's file system (the
// native build's and, under Wine, Windows') and over the one in memory that the course tests use,
// so that the stand-in cannot drift from the real thing.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/files.h"
#include "support/course_fixture.h"
#include "support/fs_path.h"
#include "support/memory_files.h"
#include "support/scratch_folder.h"

namespace tessarine {
namespace {

using host::Kind;

// The names a listing gives, a trailing "/" for each folder.
std::set<std::wstring> listed(host::Files& files, const Path& folder) {
    std::set<std::wstring> names;
    EXPECT_TRUE(files.list(folder, [&](const host::Listed& entry) {
        names.insert(std::wstring(entry.name) + (entry.folder ? L"/" : L""));
    }));
    return names;
}

// Every promise, in a fresh folder `root` of `files`.
void check_contract(host::Files& files, const Path& root) {
    const Path folder = root / L"Folder";
    const Path file = root / L"file.txt";
    const Path missing = root / L"missing";

    // What a path names, and the entry itself.
    EXPECT_EQ(files.kind(missing), Kind::missing);
    EXPECT_FALSE(files.entry(missing));
    EXPECT_TRUE(host::is_not_found(files.entry(missing).error()));
    ASSERT_TRUE(files.make_folder(folder));
    EXPECT_TRUE(files.make_folder(folder)) << "a folder that is there is fine";
    ASSERT_TRUE(files.write(file, "first"));
    EXPECT_EQ(files.kind(folder), Kind::folder);
    EXPECT_EQ(files.kind(file), Kind::file);
    EXPECT_TRUE(files.entry(folder)->folder);
    EXPECT_FALSE(files.entry(file)->folder);
    EXPECT_FALSE(files.entry(file)->link);

    // Writing, reading, the size.
    EXPECT_EQ(files.read(file), "first");
    ASSERT_TRUE(files.write(file, "second, longer"));
    EXPECT_EQ(files.read(file), "second, longer") << "a write replaces the bytes";
    EXPECT_EQ(files.size(file), 14u);
    ASSERT_TRUE(files.write(file, ""));
    EXPECT_EQ(files.size(file), 0u);
    EXPECT_TRUE(host::is_not_found(files.read(missing).error()));
    EXPECT_TRUE(host::is_not_found(files.write(missing / L"x.txt", "x").error()))
        << "a file's folder is not made";

    // Only new: a name that is taken keeps what it names.
    ASSERT_TRUE(files.write(file, "kept"));
    EXPECT_TRUE(host::is_name_taken(files.write_new(file, "lost").error()));
    EXPECT_EQ(files.read(file), "kept");
    EXPECT_TRUE(files.write_new(root / L"new.txt", "new"));
    EXPECT_TRUE(host::is_name_taken(files.make_new_folder(folder).error()));
    EXPECT_TRUE(host::is_name_taken(files.make_new_folder(file).error()));
    EXPECT_TRUE(files.make_new_folder(root / L"Fresh"));
    EXPECT_TRUE(host::is_not_found(files.make_folder(root / L"No" / L"Parent").error()));

    // The listing: every entry but "." and "..", with its kind.
    ASSERT_TRUE(files.write(folder / L"inner.txt", "inner"));
    EXPECT_EQ(listed(files, root),
              (std::set<std::wstring>{L"Folder/", L"Fresh/", L"file.txt", L"new.txt"}));
    EXPECT_EQ(listed(files, folder), std::set<std::wstring>{L"inner.txt"});
    EXPECT_FALSE(files.list(missing, [](const host::Listed&) {}));

    // Renaming never replaces; a folder moves with what it holds.
    EXPECT_TRUE(host::is_name_taken(files.rename(root / L"new.txt", file).error()));
    EXPECT_EQ(files.read(file), "kept");
    ASSERT_TRUE(files.rename(folder, root / L"Moved"));
    EXPECT_EQ(files.kind(folder), Kind::missing);
    EXPECT_EQ(files.read(root / L"Moved" / L"inner.txt"), "inner");
    EXPECT_TRUE(host::is_not_found(files.rename(missing, root / L"other").error()));

    // Copying replaces.
    ASSERT_TRUE(files.copy(file, root / L"new.txt"));
    EXPECT_EQ(files.read(root / L"new.txt"), "kept");
    EXPECT_FALSE(files.copy(missing, root / L"copy.txt"));

    // Deleting and removing: a folder only when it is empty.
    EXPECT_FALSE(files.remove_folder(root / L"Moved")) << "not empty";
    ASSERT_TRUE(files.delete_file(root / L"Moved" / L"inner.txt"));
    EXPECT_TRUE(files.remove_folder(root / L"Moved"));
    EXPECT_EQ(files.kind(root / L"Moved"), Kind::missing);
    EXPECT_TRUE(host::is_not_found(files.delete_file(missing).error()));
    EXPECT_FALSE(files.delete_file(root / L"Fresh")) << "a folder is no file";

    // The helpers over the interface.
    const Path deep = root / L"a" / L"b" / L"c";
    EXPECT_TRUE(host::make_folders(deep, files));
    EXPECT_EQ(files.kind(deep), Kind::folder);
    EXPECT_FALSE(host::make_folders(file / L"below", files)) << "a file is in the way";
    auto name_for = [](std::uint32_t attempt) {
        return Path(L"script-" + std::to_wstring(attempt / 2) + L".ps1");
    };
    const host::Result<Path> first = host::write_new_file_in(root, name_for, "one", files);
    const host::Result<Path> second = host::write_new_file_in(root, name_for, "two", files);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(files.read(*second), "two");
}

TEST(FilesContract, TheFileSystemInMemoryKeepsIt) {
    test::MemoryFiles files;
    const Path root = Path(LR"(C:\contract)");
    files.add_folder(root);
    check_contract(files, root);
}

TEST(FilesContract, TheSystemsFileSystemKeepsIt) {
    test::ScratchFolder scratch(L"files-contract");
    check_contract(host::system_files(), test::to_path(scratch.path));
}

}  // namespace
}  // namespace tessarine

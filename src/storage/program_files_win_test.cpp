// Placing and setting aside the install's files in a real folder, with the system's file
// operations or with a rename that fails where the test says.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "assets/embedded.h"
#include "base/text.h"
#include "host/handles.h"
#include "host/windows.h"
#include "storage/leftover_name.h"
#include "storage/program_files.h"
#include "support/files_stand_in.h"
#include "support/scratch_folder.h"

namespace tessarine {
namespace {

namespace fs = std::filesystem;

using test::ScratchFolder;
using test::to_fs;
using test::to_path;

void write(const fs::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(utf8_from_wide(entry.path().filename().native()));
    }
    return names;
}

// Opens the file as a running program's image is held: others may read and rename it, not write.
host::FileHandle hold_like_a_running_program(const fs::path& file) {
    return host::FileHandle(CreateFileW(file.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The system's operations, except that renaming a file of the given name fails as `error` does.
class FailingRename : public test::PassThroughFiles {
public:
    FailingRename(std::wstring name, host::Error error) : name_(std::move(name)), error_(error) {}
    host::Result<> rename(const Path& from, const Path& to) override {
        ++renames;
        if (from.name() == name_) return std::unexpected(error_);
        return PassThroughFiles::rename(from, to);
    }
    int renames = 0;

private:
    std::wstring name_;
    host::Error error_;
};

std::string bytes_of(std::span<const char> data) { return {data.data(), data.size()}; }

TEST(PlaceProgramFiles, SetsAsideWhatIsInUseAndWritesTheNewFiles) {
    ScratchFolder folder(L"in-use");
    const fs::path source = folder.path / L"new" / L"TessarineSetup.exe";
    const fs::path install = folder.path / L"Tessarine";
    fs::create_directories(source.parent_path());
    fs::create_directories(install);
    write(source, "new program");
    write(install / L"Tessarine.exe", "old program");
    write(install / L"Tessarine.ico", "old icon");
    write(install / L"WebView2Loader.dll", "old loader");
    host::FileHandle program = hold_like_a_running_program(install / L"Tessarine.exe");
    host::FileHandle loader = hold_like_a_running_program(install / L"WebView2Loader.dll");
    ASSERT_TRUE(program && loader);

    ProgramAt new_program(to_path(source), host::system_files());
    ASSERT_TRUE(
        place_program_files(to_path(install), new_program, host::system_files()).has_value());

    EXPECT_EQ(read(install / L"Tessarine.exe"), "new program");
    EXPECT_EQ(read(install / L"Tessarine.ico"), bytes_of(assets::icon_file()));
    EXPECT_EQ(read(install / L"WebView2Loader.dll"), bytes_of(assets::webview2_loader()));
    program.reset();
    loader.reset();
    // The old files were deleted as soon as they were set aside; the system removes them when the
    // last handle closes.
    EXPECT_EQ(names_in(install),
              (std::set<std::string>{"Tessarine.exe", "Tessarine.ico", "WebView2Loader.dll"}));
}

TEST(PlaceProgramFiles, AProgramThatCannotBeSetAsideFailsNamingTheFile) {
    ScratchFolder folder(L"rename-fails");
    const fs::path source = folder.path / L"TessarineSetup.exe";
    const fs::path install = folder.path / L"Tessarine";
    fs::create_directories(install);
    write(source, "new program");
    write(install / L"Tessarine.exe", "old program");
    // Held so that the copy fails while a rename would work, were it not made to fail.
    host::FileHandle held = hold_like_a_running_program(install / L"Tessarine.exe");
    ASSERT_TRUE(held);
    FailingRename moves(L"Tessarine.exe", {"MoveFileExW", ERROR_ACCESS_DENIED});

    ProgramAt program(to_path(source), moves);
    auto placed = place_program_files(to_path(install), program, moves);

    ASSERT_FALSE(placed.has_value());
    EXPECT_EQ(to_fs(placed.error().file), install / L"Tessarine.exe");
    EXPECT_EQ(placed.error().error.code, static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION))
        << "the copy's failure is the one reported";
    const std::string text = placed.error().text();
    const std::string head = utf8_from_wide((install / L"Tessarine.exe").native()) + ": ";
    EXPECT_TRUE(text.starts_with(head) && text.ends_with(" (os error 32)")) << text;
    EXPECT_GT(text.size(), head.size() + 14) << "the system's words are there";
    EXPECT_EQ(moves.renames, 1);
    held.reset();
    EXPECT_EQ(read(install / L"Tessarine.exe"), "old program");
    EXPECT_EQ(names_in(install), std::set<std::string>{"Tessarine.exe"})
        << "nothing more is written after the program failed";
}

TEST(PlaceProgramFiles, AnIconThatCannotBeSetAsideIsSkipped) {
    ScratchFolder folder(L"icon-rename-fails");
    const fs::path install = folder.path / L"Tessarine";
    fs::create_directories(install);
    write(install / L"Tessarine.ico", "old icon");
    host::FileHandle held = hold_like_a_running_program(install / L"Tessarine.ico");
    ASSERT_TRUE(held);
    FailingRename moves(L"Tessarine.ico", {"MoveFileExW", ERROR_ACCESS_DENIED});
    // The installed copy installing into its own folder: no program to copy.
    write(install / L"Tessarine.exe", "this program");

    ProgramAt program(to_path(install / L"Tessarine.exe"), moves);
    EXPECT_TRUE(place_program_files(to_path(install), program, moves).has_value());
    held.reset();
    EXPECT_EQ(read(install / L"Tessarine.ico"), "old icon");
    EXPECT_EQ(read(install / L"Tessarine.exe"), "this program");
    EXPECT_EQ(read(install / L"WebView2Loader.dll"), bytes_of(assets::webview2_loader()));
}

// The system's operations, with every copy, write and removal recorded by file name; removing a
// stream of the given file fails as the error says.
class RecordingMoves : public test::PassThroughFiles {
public:
    host::Result<> copy(const Path& from, const Path& to) override {
        done.push_back("copy " + utf8_from_wide(to.name()));
        return PassThroughFiles::copy(from, to);
    }
    host::Result<> write(const Path& file, std::string_view bytes) override {
        done.push_back("write " + utf8_from_wide(file.name()));
        return PassThroughFiles::write(file, bytes);
    }
    host::Result<> delete_file(const Path& file) override {
        done.push_back("remove " + utf8_from_wide(file.name()));
        if (file.name() == failing_stream) {
            return std::unexpected(host::Error{"DeleteFileW", ERROR_ACCESS_DENIED});
        }
        return PassThroughFiles::delete_file(file);
    }
    std::vector<std::string> done;
    std::wstring failing_stream;
};

TEST(PlaceProgramFiles, RemovesTheMarkOfTheWebOfEachFileItPlaces) {
    ScratchFolder folder(L"zone");
    const fs::path source = folder.path / L"Downloads" / L"TessarineSetup.exe";
    const fs::path install = folder.path / L"Tessarine";
    fs::create_directories(source.parent_path());
    fs::create_directories(install);
    write(source, "new program");
    const std::string mark = "[ZoneTransfer]\r\nZoneId=3\r\n";
    // An earlier install's program and icon carry the mark; the loader has none.
    write(install / L"Tessarine.exe", "old program");
    write(install / L"Tessarine.ico", "old icon");
    write(fs::path(install / L"Tessarine.exe") += kZoneIdentifierStream, mark);
    write(fs::path(install / L"Tessarine.ico") += kZoneIdentifierStream, mark);
    RecordingMoves moves;

    ProgramAt program(to_path(source), moves);
    ASSERT_TRUE(place_program_files(to_path(install), program, moves).has_value());

    for (const wchar_t* name : {L"Tessarine.exe", L"Tessarine.ico", L"WebView2Loader.dll"}) {
        const fs::path stream = fs::path(install / name) += kZoneIdentifierStream;
        EXPECT_EQ(GetFileAttributesW(stream.c_str()), INVALID_FILE_ATTRIBUTES)
            << utf8_from_wide(stream.native());
        EXPECT_THAT(moves.done,
                    testing::Contains("remove " + utf8_from_wide(stream.filename().native())));
    }
    EXPECT_EQ(read(install / L"Tessarine.exe"), "new program");
    EXPECT_EQ(names_in(install),
              (std::set<std::string>{"Tessarine.exe", "Tessarine.ico", "WebView2Loader.dll"}));
}

TEST(PlaceProgramFiles, AMarkThatCannotBeRemovedDoesNotFailTheInstall) {
    ScratchFolder folder(L"zone-stays");
    const fs::path install = folder.path / L"Tessarine";
    fs::create_directories(install);
    write(install / L"Tessarine.exe", "this program");
    RecordingMoves moves;
    moves.failing_stream = L"Tessarine.exe:Zone.Identifier";

    ProgramAt program(to_path(install / L"Tessarine.exe"), moves);
    EXPECT_TRUE(place_program_files(to_path(install), program, moves).has_value());
    auto failed = remove_mark_of_the_web(to_path(install / L"Tessarine.exe"), moves);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(remove_mark_of_the_web(to_path(install / L"Tessarine.ico"), moves))
        << "a file without the stream is done";
}

TEST(PlaceProgramFiles, ARepairRewritesOnlyTheFilesThatAreMissingOrWrong) {
    ScratchFolder folder(L"repair");
    const fs::path source = folder.path / L"TessarineSetup.exe";
    const fs::path install = folder.path / L"Tessarine";
    fs::create_directories(install);
    write(source, "the program");
    write(install / L"Tessarine.exe", "the program");
    write(install / L"WebView2Loader.dll", "a damaged loader");
    RecordingMoves moves;
    ProgramAt program(to_path(source), moves);

    ASSERT_TRUE(place_program_files(to_path(install), program, moves, Rewrite::wrong_files)
                    .has_value());
    std::vector<std::string> rewritten;
    std::ranges::copy_if(moves.done, std::back_inserter(rewritten),
                         [](const std::string& step) { return !step.starts_with("remove"); });
    EXPECT_EQ(rewritten,
              (std::vector<std::string>{"write Tessarine.ico", "write WebView2Loader.dll"}));
    EXPECT_EQ(read(install / L"Tessarine.ico"), bytes_of(assets::icon_file()));
    EXPECT_EQ(read(install / L"WebView2Loader.dll"), bytes_of(assets::webview2_loader()));

    write(source, "a newer program");
    moves.done.clear();
    ASSERT_TRUE(place_program_files(to_path(install), program, moves, Rewrite::wrong_files)
                    .has_value());
    EXPECT_THAT(moves.done, testing::Contains("write Tessarine.exe"));
    EXPECT_THAT(moves.done, testing::Not(testing::Contains("write Tessarine.ico")));
    EXPECT_EQ(read(install / L"Tessarine.exe"), "a newer program");
}

TEST(SetAside, RenamesAPlainFileOnlyAndTriesAnotherNameWhenOneIsTaken) {
    ScratchFolder folder(L"set-aside");
    write(folder.path / L"Tessarine.ico", "icon");
    fs::create_directories(folder.path / L"WebView2Loader.dll");

    auto aside =
        set_aside(to_path(folder.path / L"Tessarine.ico"), L"Tessarine.ico", host::system_files());
    ASSERT_TRUE(aside && *aside);
    EXPECT_EQ(to_fs(**aside).parent_path(), folder.path);
    EXPECT_TRUE(is_leftover_name(to_fs(**aside).filename().native()))
        << utf8_from_wide((*aside)->native());
    EXPECT_TRUE(to_fs(**aside).filename().native().starts_with(L"Tessarine.ico."));
    EXPECT_EQ(read(to_fs(**aside)), "icon");

    auto missing =
        set_aside(to_path(folder.path / L"Tessarine.exe"), L"Tessarine.exe", host::system_files());
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
    auto a_folder = set_aside(to_path(folder.path / L"WebView2Loader.dll"), L"WebView2Loader.dll",
                              host::system_files());
    ASSERT_TRUE(a_folder);
    EXPECT_FALSE(*a_folder) << "a folder of that name is not set aside";
    EXPECT_TRUE(fs::is_directory(folder.path / L"WebView2Loader.dll"));

    // Every name taken: after a few fresh names the failure stands.
    write(folder.path / L"Tessarine.exe", "program");
    class AlwaysTaken : public test::PassThroughFiles {
    public:
        host::Result<> rename(const Path&, const Path&) override {
            ++tries;
            return std::unexpected(host::Error{"MoveFileExW", ERROR_ALREADY_EXISTS});
        }
        int tries = 0;
    } taken;
    auto failed = set_aside(to_path(folder.path / L"Tessarine.exe"), L"Tessarine.exe", taken);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, static_cast<std::uint32_t>(ERROR_ALREADY_EXISTS));
    EXPECT_GT(taken.tries, 1);
    EXPECT_EQ(read(folder.path / L"Tessarine.exe"), "program");
}

TEST(SweepLeftovers, DeletesTheProductsLeftoversAndNothingElse) {
    ScratchFolder folder(L"sweep");
    const std::wstring leftovers[] = {
        leftover_name(L"Tessarine.exe", 1),
        leftover_name(L"Tessarine.ico", 0xffffffffffffffffu),
        leftover_name(L"WebView2Loader.dll", 0x0123456789abcdefu),
    };
    const char* const kept[] = {
        "Tessarine.exe",
        "notes.txt",
        "Tessarine.exe.0123456789abcde.tessarine-old",
        "Tessarine.exe.0123456789abcdef.tessarine-old.txt",
        "My.exe.0123456789abcdef.tessarine-old",
    };
    for (const std::wstring& name : leftovers) write(folder.path / name, "left over");
    for (const char* name : kept) write(folder.path / wide_from_utf8(name), "mine");
    // A folder with a leftover's name, with a file in it, is not the product's.
    const fs::path lookalike = folder.path / leftover_name(L"Tessarine.exe", 2);
    fs::create_directories(lookalike);
    write(lookalike / L"inside.txt", "mine");
    // A leftover still in use stays for the next sweep.
    const fs::path busy = folder.path / leftover_name(L"Tessarine.exe", 3);
    write(busy, "still running");
    host::FileHandle held(CreateFileW(busy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);

    sweep_leftovers(to_path(folder.path), host::system_files());

    std::set<std::string> expected(std::begin(kept), std::end(kept));
    expected.insert(utf8_from_wide(lookalike.filename().native()));
    expected.insert(utf8_from_wide(busy.filename().native()));
    EXPECT_EQ(names_in(folder.path), expected);
    EXPECT_EQ(read(lookalike / L"inside.txt"), "mine");

    held.reset();
    sweep_leftovers(to_path(folder.path), host::system_files());
    expected.erase(utf8_from_wide(busy.filename().native()));
    EXPECT_EQ(names_in(folder.path), expected);
}

}  // namespace
}  // namespace tessarine

namespace tessarine {
namespace {

TEST(RetireProgramFiles, TakesOnlyTheProductsFilesAndTheFolderWhenEmpty) {
    test::ScratchFolder scratch(L"retire");
    const fs::path old_install = scratch.path / L"Old" / L"Tessarine";
    fs::create_directories(old_install);
    for (const wchar_t* name : {L"Tessarine.exe", L"Tessarine.ico", L"WebView2Loader.dll"}) {
        write(old_install / name, "old");
    }
    write(old_install / L"notes.txt", "mine");

    const Path new_install = test::to_path(scratch.path / L"New" / L"Tessarine");
    host::Files& files = host::system_files();
    Retired kept = retire_program_files(test::to_path(old_install), new_install, files);
    EXPECT_EQ(kept.deleted, 3);
    EXPECT_TRUE(kept.left.empty());
    EXPECT_FALSE(kept.folder_removed);
    EXPECT_EQ(names_in(old_install), std::set<std::string>{"notes.txt"});

    // A program still running there stays set aside; the folder stays with it.
    fs::remove(old_install / L"notes.txt");
    write(old_install / L"Tessarine.exe", "old, running");
    class NoDeleteOfTheProgram : public test::PassThroughFiles {
    public:
        host::Result<> delete_file(const Path& file) override {
            if (file.name().starts_with(L"Tessarine.exe.")) {
                return std::unexpected(host::Error{"DeleteFileW", ERROR_ACCESS_DENIED});
            }
            return PassThroughFiles::delete_file(file);
        }
    } running;
    Retired busy = retire_program_files(test::to_path(old_install), new_install, running);
    EXPECT_EQ(busy.deleted, 0);
    ASSERT_EQ(busy.left.size(), 1u);
    EXPECT_TRUE(is_leftover_name(busy.left[0].name()));
    EXPECT_FALSE(busy.folder_removed);

    // Empty at last but for what was set aside: the folder goes. A folder that is not there is
    // nothing to do, and an empty one that held none of the program's files stays.
    EXPECT_TRUE(
        retire_program_files(test::to_path(old_install), new_install, files).folder_removed);
    EXPECT_FALSE(fs::exists(old_install));
    EXPECT_FALSE(
        retire_program_files(test::to_path(old_install), new_install, files).folder_removed);
    fs::create_directories(old_install);
    EXPECT_FALSE(
        retire_program_files(test::to_path(old_install), new_install, files).folder_removed);
    EXPECT_TRUE(fs::is_directory(old_install));
}

}  // namespace
}  // namespace tessarine

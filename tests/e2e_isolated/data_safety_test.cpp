// The silent uninstall courses against boards folders that hold the user's other files too: the
// program under test, copied into a sandbox, with the system's reg.exe and cmd.exe. The courses
// change HKCU, so these tests have a Wine prefix of their own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "support/boards_folders.h"
#include "support/harness.h"
#include "support/uninstall_fixture.h"

namespace tessarine::test {
namespace {

using testing::IsEmpty;

// Runs a copy of the program, outside every folder the cleanup looks at, with the arguments, and
// waits until it has removed itself. Gives its exit status.
std::optional<std::uint32_t> run_copy(const Sandbox& sandbox, std::vector<std::wstring> arguments,
                                      const Environment& changes = {}) {
    const fs::path program = sandbox.root / "bin" / "TessarineSetup.exe";
    // Copied afresh on each call, because the previous run in the same sandbox has deleted its own
    // program.
    copy_program(program);
    Environment environment = sandbox.environment();
    environment.insert(environment.end(), changes.begin(), changes.end());
    auto process = Process::start(program, arguments, environment);
    if (!process) return std::nullopt;
    std::optional<std::uint32_t> status = process->wait(10s);
    // The program file can go only after the process has ended, so its absence is polled for. A
    // copy that stays is reported, yet the status is still returned to the caller.
    EXPECT_TRUE(eventually([&] { return !fs::exists(program); }, 8s)) << "the copy stays";
    return status;
}

TEST(Wipe, TakesOnlyTheBoardsOfAFolderSharedWithTheUser) {
    // The cases are built from a sandbox's paths, so their number is known only once a sandbox
    // exists. Each pass makes a new one, and the last pass makes one merely to find that no case
    // is left.
    for (std::size_t i = 0;; ++i) {
        Sandbox sandbox("wipe-folders");
        const std::vector<BoardsFolderCase> cases = boards_folder_cases(sandbox);
        if (i == cases.size()) break;
        const BoardsFolderCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const fs::path program = install_program(sandbox);
        const MixedFolder laid = lay_out_boards_and_files(c.folder);
        // A folder marked `own` gets no record, so the run has to find it without one.
        if (!c.own) record_storage_root(sandbox, narrow(c.folder.native()));

        EXPECT_EQ(
            run_copy(sandbox, {L"--uninstall", L"--wipe-boards"}, one_drive_environment(sandbox)),
            0u);

        EXPECT_TRUE(fs::is_regular_file(program)) << "the install folder is the self-removal's";
        // The product's own folder goes whole, with everything laid out in it, but its parent
        // stays. The checks below are for shared folders only.
        if (c.own) {
            EXPECT_FALSE(fs::exists(c.folder));
            EXPECT_TRUE(fs::is_directory(c.folder.parent_path()));
            continue;
        }
        // Both helpers list offenders, so empty means success: no user's file lost or changed
        // here, no board left in the next two.
        EXPECT_THAT(not_intact(c.folder, laid.users), IsEmpty());
        EXPECT_THAT(present(c.folder, laid.boards), IsEmpty());
        EXPECT_THAT(present(c.folder, laid.archived), IsEmpty());
        // The folders that held only boards went; those with the user's files stay.
        EXPECT_FALSE(fs::exists(c.folder / "OnlyBoards"));
        EXPECT_FALSE(fs::exists(c.folder / ".backups"));
        EXPECT_TRUE(fs::is_directory(c.folder / "Personal"));
        EXPECT_TRUE(fs::is_directory(sandbox.home / "Documents"));
        EXPECT_TRUE(fs::is_directory(sandbox.home / "Desktop"));
    }
}

TEST(Wipe, AProtectedFolderStaysWhenItHeldOnlyBoards) {
    Sandbox sandbox("wipe-protected");
    const fs::path documents = sandbox.home / "Documents";
    write_file(documents / "a.tessarine", "board");
    write_file(documents / "Sub" / "b.tessarine", "board");
    record_storage_root(sandbox, narrow(documents.native()));
    EXPECT_EQ(run_copy(sandbox, {L"--uninstall", L"--wipe-boards"}), 0u);
    EXPECT_TRUE(fs::is_directory(documents));
    // Sub is gone as well, since it held only a board; the protection covers Documents itself and
    // not the folders below it.
    EXPECT_THAT(tree_state(documents), IsEmpty());

    // An ordinary folder that held only boards goes with them.
    const fs::path boards = sandbox.root / "Boards";
    write_file(boards / "a.tessarine", "board");
    write_file(boards / "Sub" / "b.tessarine", "board");
    // The second run shares the sandbox, so this record has to replace the one naming Documents.
    record_storage_root(sandbox, narrow(boards.native()));
    EXPECT_EQ(run_copy(sandbox, {L"--uninstall", L"--wipe-boards"}), 0u);
    EXPECT_FALSE(fs::exists(boards));
}

TEST(Wipe, ARecordThatNamesNoOneFolderWipesNoBoards) {
    // "Boards" is relative, "Z:Boards" names a drive but no root and so depends on that drive's
    // current folder, and the last stands for the full path of an existing file, filled in below.
    for (const std::string& record :
         {std::string("Boards"), std::string("Z:Boards"), std::string("thesis.docx")}) {
        SCOPED_TRACE(record);
        Sandbox sandbox("wipe-record");
        const fs::path thesis = sandbox.home / "Documents" / "thesis.docx";
        write_file(thesis, "mine");
        // Laid out to show that an unusable record does not make the wipe fall back to the default
        // folder.
        std::vector<fs::path> boards = lay_out_default_boards(sandbox);
        record_storage_root(sandbox, record == "thesis.docx" ? narrow(thesis.native()) : record);

        EXPECT_EQ(run_copy(sandbox, {L"--uninstall", L"--wipe-boards"}), 0u);

        EXPECT_EQ(read_file(thesis), "mine");
        EXPECT_THAT(missing(boards), IsEmpty()) << "not even the default folder's";
        // The rest of the cleanup still runs: the settings folder goes although no board does.
        EXPECT_FALSE(fs::exists(sandbox.appdata / "Tessarine"));
    }
}

TEST(Cleanup, BoardsInsideTheSettingsOrDataFolderAreKeptOrWipedByTheirOwnRule) {
    struct Case {
        const char* name;
        // A function rather than a path, because each combination below has a sandbox of its own.
        fs::path (*folder)(const Sandbox&);
    };
    const Case cases[] = {
        {"settings folder", [](const Sandbox& s) { return s.appdata / "Tessarine"; }},
        {"data folder", [](const Sandbox& s) { return s.localappdata / "Tessarine"; }},
    };
    for (const Case& c : cases) {
        for (bool wipe : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (wipe ? ", wiped" : ", kept"));
            Sandbox sandbox("cleanup-inside");
            const fs::path folder = c.folder(sandbox);
            const fs::path boards = folder / "Boards";
            write_file(boards / "a.tessarine", "board");
            write_file(boards / "Work" / "b.tessarine", "board");
            write_file(boards / "cover.png", "mine");
            // Lies beside the boards folder, so it must go in both runs, while cover.png inside
            // the boards folder must stay in both.
            write_file(folder / "cache" / "thumbs.bin", "the product's");
            record_storage_root(sandbox, narrow(boards.native()));

            EXPECT_EQ(
                run_copy(sandbox, {L"--uninstall", wipe ? L"--wipe-boards" : L"--keep-boards"}),
                0u);

            EXPECT_FALSE(fs::exists(folder / "cache"));
            EXPECT_FALSE(fs::exists(sandbox.settings_file()));
            // After a wipe only the user's picture is left: a.tessarine is gone, and Work went
            // with its single board.
            std::vector<std::string> expected{"cover.png = mine"};
            if (!wipe) {
                // The vectors are compared in order, and "Work" comes before "a.tessarine" because
                // capitals sort before small letters. A folder is listed by its bare name, a file
                // with its content.
                expected = {"Work", "Work\\b.tessarine = board", "a.tessarine = board",
                            "cover.png = mine"};
            }
            EXPECT_EQ(tree_state(boards), expected);
        }
    }
}

}  // namespace
}  // namespace tessarine::test

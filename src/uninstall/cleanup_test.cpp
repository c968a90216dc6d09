// The uninstall cleanup over a file system in memory: what goes and what stays of the product's
// folders, files and the boards.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/product.h"
#include "base/text.h"
#include "storage/settings.h"
#include "support/course_fixture.h"
#include "support/memory_files.h"
#include "support/memory_machine.h"
#include "uninstall/session.h"

namespace tessarine {
namespace {


// Sets up one user profile in memory, with the product's folders and shortcuts, two boards and
// some files that are not the product's. Each test gets a fresh copy, runs
// perform_clean_uninstall_cleanup on `machine`, then asks has() what is left and `log` what was
// said. The files sit next to each other on purpose: a cleanup that reaches too far takes a
// neighbour, and one that stops short leaves a folder behind.
class CleanupCourse : public testing::Test {
protected:
    CleanupCourse() {
        for (
            const wchar_t* file : {
                LR"(C:\Users\u\AppData\Roaming\Tessarine\settings.json)",
                LR"(C:\Users\u\AppData\Local\Tessarine\cache\state.bin)",
                LR"(C:\Users\u\Desktop\Tessarine.lnk)",
                LR"(C:\Users\u\Desktop\notes.txt)",
                LR"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Tessarine\Tessarine.lnk)",
                LR"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Other.lnk)",
                LR"(C:\Users\u\Documents\Tessarine\Personal\a.tessarine)",
                LR"(C:\Users\u\Documents\Tessarine\b.tessarine)",
            }) {
            files.add_file(Path(file), "x");
        }
        // No settings: the boards folder is the default one.
        (void)files.delete_file(
            Path(LR"(C:\Users\u\AppData\Roaming\Tessarine\settings.json)"));
        // Keeps the settings folder in place without a settings file in it. Its removal then shows
        // that the folder goes with whatever it holds, and its survival shows that the folder was
        // left alone.
        files.add_file(Path(LR"(C:\Users\u\AppData\Roaming\Tessarine\other.json)"), "x");
    }

    // Looks for a file and a folder alike, so an expectation that a path is gone also fails when
    // an emptied folder is left there.
    bool has(const wchar_t* path) const {
        return files.has_file(Path(path)) || files.has_folder(Path(path));
    }

    // The product's folders are worked out from these variables: APPDATA leads to the settings
    // folder and the start menu, LOCALAPPDATA to the data folder. A test that changes one of them
    // moves or disables just those steps.
    test::MemoryEnvironment environment{
        {L"USERPROFILE", Path(LR"(C:\Users\u)").native()},
        {L"APPDATA", Path(LR"(C:\Users\u\AppData\Roaming)").native()},
        {L"LOCALAPPDATA", Path(LR"(C:\Users\u\AppData\Local)").native()},
    };
    test::MemoryFiles files;
    test::MemoryIntegration integration;
    test::MemoryProcesses processes;
    // Its parent folder counts among the product's own folders when a wipe is decided. It lies
    // neither in nor above Documents\Tessarine, so the default boards folder still counts as the
    // product's alone.
    ProgramAt program{
        Path(LR"(C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.exe)"), files};
    // Must stay below the members it is built from, since members are initialized in the order of
    // their declaration. One `integration` fills two places, so registry changes and the notice to
    // Explorer end up in the same object.
    host::Machine machine{files, integration, environment, integration, processes, program};
    // The capture has to be in place before the cleanup runs: with BoardCount::when_logging,
    // wipe_boards writes its result line only while logging is on, and returns early otherwise.
    test::LogCapture log{L"cleanup"};
};

TEST_F(CleanupCourse, KeepingTheBoardsRemovesTheProductsFoldersAndShortcutsOnly) {
    (void)perform_clean_uninstall_cleanup(machine, false, BoardCount::when_logging);
    EXPECT_FALSE(has(LR"(C:\Users\u\AppData\Roaming\Tessarine)"));
    EXPECT_FALSE(has(LR"(C:\Users\u\AppData\Local\Tessarine)"));
    EXPECT_FALSE(has(LR"(C:\Users\u\Desktop\Tessarine.lnk)"));
    // The product's folder under Programs goes as a tree, while in Programs itself only shortcuts
    // with the product's names are deleted. That is why Other.lnk, one level up, is expected to
    // stay.
    EXPECT_FALSE(
        has(LR"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Tessarine)"));
    EXPECT_TRUE(has(LR"(C:\Users\u\Desktop\notes.txt)"));
    EXPECT_TRUE(
        has(LR"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Other.lnk)"));
    EXPECT_TRUE(has(LR"(C:\Users\u\Documents\Tessarine\Personal\a.tessarine)"));
    EXPECT_TRUE(has(LR"(C:\Users\u\Documents\Tessarine\b.tessarine)"));
    const std::vector<test::LogCapture::Line> lines = log.lines();
    // Stops the test here when nothing was logged, because front() on an empty vector is
    // undefined.
    ASSERT_FALSE(lines.empty());
    // The boards line comes first because the boards folder is looked up before the settings
    // folder is cleared. Were the order turned round, a recorded folder would be lost before it
    // could be read.
    EXPECT_EQ(lines.front(),
              (test::LogCapture::Line{"keep boards C:\\Users\\u\\Documents\\Tessarine", "kept"}));
}

TEST_F(CleanupCourse, WipingTheDefaultBoardsFolderRemovesItWhole) {
    // Not a board, so it tells the two wipe modes apart: the product's own folder goes whole, this
    // file included, while a shared folder would keep it.
    files.add_file(Path(LR"(C:\Users\u\Documents\Tessarine\readme.txt)"), "x");
    (void)perform_clean_uninstall_cleanup(machine, true, BoardCount::when_logging);
    EXPECT_FALSE(has(LR"(C:\Users\u\Documents\Tessarine)"));
    EXPECT_TRUE(has(LR"(C:\Users\u\Documents)"));
    EXPECT_FALSE(has(LR"(C:\Users\u\AppData\Roaming\Tessarine)"));
    EXPECT_FALSE(has(LR"(C:\Users\u\AppData\Local\Tessarine)"));
    const std::vector<test::LogCapture::Line> lines = log.lines();
    ASSERT_FALSE(lines.empty());
    // A captured line holds the step and its outcome. The third part that wipe_boards logs, with
    // the tally and the entries left, is not compared here.
    EXPECT_EQ(lines.front(),
              (test::LogCapture::Line{"wipe boards C:\\Users\\u\\Documents\\Tessarine",
                                      "the product's own folder"}));
}

TEST_F(CleanupCourse, AFolderVariableThatIsNoFullPathLeavesItsFoldersAloneAndTheRestGoesOn) {
    // Read against the working folder, the relative settings and data folders would be these.
    files.add_file(Path(LR"(Tessarine\settings.json)"), "the user's");
    files.add_file(Path(LR"(Tessarine\board.tessarine)"), "the user's");
    // Neither value is a full path, so both folders count as unknown. The desktop shortcut is
    // found without these two variables and must still go.
    environment.set({{L"APPDATA", L""}, {L"LOCALAPPDATA", L"Local"}});
    (void)perform_clean_uninstall_cleanup(machine, false, BoardCount::when_logging);
    EXPECT_TRUE(has(LR"(Tessarine\settings.json)"));
    EXPECT_TRUE(has(LR"(Tessarine\board.tessarine)"));
    // The usual places still hold the product's files, but the cleanup must not fall back on them
    // when the variables fail to name them.
    EXPECT_TRUE(has(LR"(C:\Users\u\AppData\Roaming\Tessarine\other.json)"));
    EXPECT_TRUE(has(LR"(C:\Users\u\AppData\Local\Tessarine\cache\state.bin)"));
    EXPECT_FALSE(has(LR"(C:\Users\u\Desktop\Tessarine.lnk)")) << "the rest of the course goes on";
    const std::vector<test::LogCapture::Line> lines = log.lines();
    // APPDATA accounts for two of these lines, the settings folder and the start menu, and
    // LOCALAPPDATA for the data folder. They are searched for anywhere in the log, so their order
    // is not fixed by this test.
    for (const test::LogCapture::Line& named :
         {test::LogCapture::Line{"settings folder", "left alone"},
          test::LogCapture::Line{"data folder", "left alone"},
          test::LogCapture::Line{"start menu", "left alone"}}) {
        EXPECT_NE(std::ranges::find(lines, named), lines.end()) << named.step;
    }
}

// The uninstall with the boards folder that the settings file records, without a record, and with
// a record that names no one folder: which folder the wipe takes, which it leaves, and the log's
// lines for it and for the registry keys, which go with the registry tool.
TEST(CleanupOfARecord, TheWipeTakesTheRecordedFolderOrTheDefaultAndNothingForAnUnusableRecord) {
    const Path settings = Path(LR"(C:\Users\u\AppData\Roaming\Tessarine\settings.json)");
    const Path default_boards = Path(LR"(C:\Users\u\Documents\Tessarine)");
    const Path recorded_boards = Path(LR"(D:\Boards)");
    struct Case {
        const char* what;
        // With nullopt no settings file is written at all, which is a different case from a file
        // whose record cannot be used.
        std::optional<std::string> record;  // the settings file's boards folder
        bool default_wiped = false, recorded_wiped = false;
        test::LogCapture::Line line;
    };
    // The record "Boards" is relative, so folder_to_wipe gives no folder and the wipe is skipped.
    // The default folder does not step in for it: both flags stay false and both board files must
    // survive.
    const Case cases[] = {
        {"without a record",
         std::nullopt,
         true,
         false,
         {"wipe boards C:\\Users\\u\\Documents\\Tessarine", "the product's own folder"}},
        {"with a record",
         recorded_boards.text(),
         false,
         true,
         {"wipe boards D:\\Boards", "a folder shared with the user"}},
        {"with a record that names no one folder",
         "Boards",
         false,
         false,
         {"wipe boards", "skipped: the recorded folder names no one folder"}},
    };
    // One capture serves all the cases, so each case notes the line count first and reads only
    // what came after. The registry lines are the same in every case, and an earlier case's lines
    // could otherwise satisfy a later one.
    test::LogCapture log{L"cleanup-record"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MemoryMachine machine(
            Path(LR"(C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.exe)"));
        // Lets the tool start and end with a default ToolRun, which the log words as "exit status
        // 0".
        machine.processes.answer = [](const test::MemoryProcesses::Started&) {
            return host::Result<host::ToolRun>(host::ToolRun{});
        };
        // Both board files exist in every case, so a wipe that picks the wrong folder shows up
        // twice: one file is missing and the other is still there.
        machine.files.add_file(default_boards / L"a.tessarine", "a");
        machine.files.add_file(recorded_boards / L"b.tessarine", "b");
        if (c.record) machine.files.add_file(settings, settings_file_text(*c.record));
        const std::size_t before = log.lines().size();

        (void)perform_clean_uninstall_cleanup(machine.machine, true, BoardCount::when_logging);
        EXPECT_EQ(machine.files.has_file(default_boards / L"a.tessarine"), !c.default_wiped);
        EXPECT_EQ(machine.files.has_file(recorded_boards / L"b.tessarine"), !c.recorded_wiped);
        EXPECT_FALSE(machine.files.has_file(settings));
        const std::vector<test::LogCapture::Line> lines = log.lines_after(before);
        EXPECT_NE(std::ranges::find(lines, c.line), lines.end()) << testing::PrintToString(lines);
        for (std::wstring_view key : {product::kUninstallKey.wtext(), product::kFileTypeKey.wtext(),
                                      product::kFileClassKey.wtext()}) {
            const test::LogCapture::Line deleted{"reg delete HKCU\\" + utf8_from_wide(key),
                                                 "exit status 0"};
            EXPECT_NE(std::ranges::find(lines, deleted), lines.end()) << deleted.step;
        }
        // One start for each of the three keys. This is an ASSERT because the next check reads
        // started[0].
        ASSERT_EQ(machine.processes.started.size(), 3u);
        EXPECT_EQ(machine.processes.started[0].arguments,
                  (std::vector<std::wstring>{
                      L"delete", L"HKCU\\" + std::wstring(product::kUninstallKey.wtext()), L"/f"}));
        // The notice comes once, after the loop over the keys, and not once for each key.
        EXPECT_EQ(machine.integration.refreshes, 1) << "Explorer is told once";
    }
}

// The registry keys go with the registry tool; a key that the tool left, because it did not start
// or did not delete, goes by the registry's own call, and the log says so. A key the tool took is
// not asked for again.
TEST(CleanupOfTheKeys, AKeyThatTheRegistryToolLeftGoesByTheRegistrysOwnCall) {
    const std::wstring_view keys[] = {product::kUninstallKey.wtext(), product::kFileTypeKey.wtext(),
                                      product::kFileClassKey.wtext()};
    test::LogCapture log{L"cleanup-keys"};
    // In the first pass no answer is set, so the tool does not start and the registry's own call
    // has to do the work. In the second the tool's answer deletes the key itself.
    for (const bool tool_deletes : {false, true}) {
        SCOPED_TRACE(tool_deletes ? "the tool deletes" : "the tool does not start");
        test::MemoryMachine machine(
            Path(LR"(C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.exe)"));
        for (std::wstring_view key : keys) {
            // The cleanup makes its own call only for a key whose values can still be listed, so
            // each key must exist beforehand or the fallback would not be tried.
            ASSERT_TRUE(machine.integration.write(key, L"", {.text = L"x"}));
        }
        if (tool_deletes) {
            machine.processes.answer = [&](const test::MemoryProcesses::Started& start) {
                const std::wstring key = start.arguments.at(1).substr(std::size("HKCU\\") - 1);
                (void)machine.integration.delete_key(key);
                return host::Result<host::ToolRun>(host::ToolRun{});
            };
        }
        const std::size_t before = log.lines().size();

        (void)perform_clean_uninstall_cleanup(machine.machine, false, BoardCount::when_logging);
        // A start that failed is counted as well, and one failure does not keep the tool from
        // being tried for the next key.
        EXPECT_EQ(machine.processes.started.size(), 3u) << "the tool runs for each key";
        const std::vector<test::LogCapture::Line> lines = log.lines_after(before);
        for (std::wstring_view key : keys) {
            EXPECT_FALSE(machine.integration.list_values(key, [](std::wstring_view) {}))
                << utf8_from_wide(key);
            const test::LogCapture::Line by_the_call{"delete HKCU\\" + utf8_from_wide(key),
                                                     "ok, as reg left it"};
            // Compares two truths, so it checks both ways: the line must be there when the tool
            // did nothing, and must be absent when the tool had already taken the key.
            EXPECT_EQ(std::ranges::find(lines, by_the_call) != lines.end(), !tool_deletes)
                << by_the_call.step;
        }
    }
}

// The wipe through links, on a machine in memory: a link inside the boards folder is removed
// without being entered, a boards folder that is a link to a protected folder is wiped as a folder
// shared with the user, and what the links point at stays.
TEST(CleanupThroughLinks, TheWipeNeverTakesWhatALinkPointsAt) {
    // No case writes a settings file, so this default folder is the one that the cleanup finds.
    const Path boards = Path(LR"(C:\Users\u\Documents\Tessarine)");
    const Path photos = Path(LR"(D:\Photos)");
    const Path redirected = Path(LR"(E:\Redirected\Documents)");
    struct Case {
        const char* what;
        std::function<void(test::MemoryMachine&)> arrange;
        test::LogCapture::Line line;
        std::vector<Path> gone, kept;
    };
    const Case cases[] = {
        {"a link inside the product's own folder",
         [&](test::MemoryMachine& m) {
             m.files.add_file(boards / L"a.tessarine", "a");
             m.files.add_file(photos / L"p.jpg", "p");
             // A board behind the link: if the removal or a search for boards entered the link,
             // this file would be gone.
             m.files.add_file(photos / L"x.tessarine", "x");
             m.files.add_link(boards / L"Photos", photos);
         },
         {"wipe boards C:\\Users\\u\\Documents\\Tessarine", "the product's own folder"},
         {boards},
         {photos / L"p.jpg", photos / L"x.tessarine"}},
        {"a boards folder that is a link to a protected folder",
         [&](test::MemoryMachine& m) {
             // Makes the link's target a protected folder. The boards path itself looks like the
             // product's own, and only its final path shows that it is shared, so the mode depends
             // on resolving the link first.
             m.environment.known = {redirected};
             m.files.add_file(redirected / L"b.tessarine", "b");
             m.files.add_file(redirected / L"letter.docx", "l");
             m.files.add_link(boards, redirected);
         },
         {"wipe boards C:\\Users\\u\\Documents\\Tessarine", "a folder shared with the user"},
         {redirected / L"b.tessarine"},
         {redirected / L"letter.docx", redirected}},
        {"a link one level down in a shared folder",
         [&](test::MemoryMachine& m) {
             m.environment.known = {redirected};
             m.files.add_link(boards, redirected);
             // The boards folder is itself a link and is followed, and so is a real subfolder such
             // as Work. Only the link Photos below it is not entered, so w.tessarine goes and
             // x.tessarine stays.
             m.files.add_file(redirected / L"Work" / L"w.tessarine", "w");
             m.files.add_file(photos / L"x.tessarine", "x");
             m.files.add_link(redirected / L"Photos", photos);
         },
         {"wipe boards C:\\Users\\u\\Documents\\Tessarine", "a folder shared with the user"},
         {redirected / L"Work" / L"w.tessarine"},
         {photos / L"x.tessarine"}},
    };
    test::LogCapture log{L"cleanup-links"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MemoryMachine machine(
            Path(LR"(C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.exe)"));
        c.arrange(machine);
        const std::size_t before = log.lines().size();

        (void)perform_clean_uninstall_cleanup(machine.machine, true, BoardCount::always);
        // The lists mix files and folders, so both kinds are asked for at each path.
        for (const Path& path : c.gone) {
            EXPECT_FALSE(machine.files.has_file(path) || machine.files.has_folder(path))
                << path.text();
        }
        for (const Path& path : c.kept) {
            EXPECT_TRUE(machine.files.has_file(path) || machine.files.has_folder(path))
                << path.text();
        }
        const std::vector<test::LogCapture::Line> lines = log.lines_after(before);
        EXPECT_NE(std::ranges::find(lines, c.line), lines.end()) << testing::PrintToString(lines);
    }
}

}  // namespace
}  // namespace tessarine

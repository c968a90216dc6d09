// The install transaction over a file system in memory: which folders and files it makes, in
// which order it logs its steps, and what it refuses before making anything.

#include "setup/install.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/embedded.h"
#include "storage/settings.h"
#include "support/course_fixture.h"
#include "support/memory_files.h"
#include "support/memory_integration.h"
#include "support/memory_machine.h"

namespace tessarine {
namespace {

using test::LogCapture;
using Line = LogCapture::Line;

// Goes through Path, as the folders of a request do, so the spelling is the one that Path::text
// gives.
std::string text_of(std::wstring_view windows_path) { return Path(windows_path).text(); }

// The log's spelling of a path: Windows' separators.
std::string logged(std::wstring_view windows_path) { return utf8_from_wide(windows_path); }

// Copies by the span's length, so zero bytes in the icon or the loader do not cut the text short.
std::string bytes_of(std::span<const char> data) { return {data.data(), data.size()}; }

// The outcome of the last line of that step.
std::string outcome_of(const std::vector<Line>& lines, const std::string& step) {
    // Stands for a step that was not logged, so that it cannot be taken for one with an empty
    // outcome.
    std::string outcome = "(no line)";
    for (const Line& line : lines) {
        if (line.step == step) outcome = line.outcome;
    }
    return outcome;
}

// Runs run_install on a machine held in memory, with the setup program in Downloads and a user
// profile in place. Each test gets a new fixture, but installs within one test share its files,
// registry values and log.
class InstallCourse : public testing::Test {
protected:
    InstallCourse() {
        // The program that the install copies: ProgramAt below is given this same path, so the two
        // must match.
        files.add_file(Path(LR"(C:\Users\u\Downloads\TessarineSetup.exe)"),
                       test::program_bytes());
        files.add_folder(Path(LR"(C:\Users\u\AppData\Local)"));
        // As in every profile, the Start menu's programs folder is there.
        files.add_folder(
            Path(LR"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs)"));
    }

    // No before_launch is given; run_install checks for that before calling it. The language stays
    // at its default, English.
    InstallOutcome install(const InstallRequest& request) {
        const InstallContext context{
            .machine = machine,
            .appdata = Path(LR"(C:\Users\u\AppData\Roaming)"),
        };
        return run_install(request, context);
    }

    test::MemoryEnvironment environment{
        {L"USERPROFILE", Path(LR"(C:\Users\u)").native()},
        {L"APPDATA", Path(LR"(C:\Users\u\AppData\Roaming)").native()},
        {L"LOCALAPPDATA", Path(LR"(C:\Users\u\AppData\Local)").native()},
    };
    test::MemoryFiles files;
    // Serves as two of the machine's parts, so one object holds the shortcuts, the registry values
    // and the refresh count that the tests read.
    test::MemoryIntegration integration;
    ProgramAt program{Path(LR"(C:\Users\u\Downloads\TessarineSetup.exe)"), files};
    test::MemoryProcesses processes;
    // Built from the members above, which must stay declared before it, since members are
    // initialised in declaration order.
    host::Machine machine{files, integration, environment, integration, processes, program};
    LogCapture log{L"install"};
    const std::wstring install_dir = LR"(C:\Users\u\AppData\Local\Programs\Tessarine)";
};

TEST_F(InstallCourse, RefusesAFolderTextBeforeMakingAnything) {
    files.add_file(Path(LR"(D:\taken)"), "a file");
    struct Case {
        std::string install_dir;
        std::string boards_dir;
        InstallStep step;
        std::string refused;  // the step of the refusal's line
    };
    // The install folder is checked first, so the rows that aim at the boards folder give a good
    // install folder. A text that is not a full path is refused before the disk is asked what it
    // names.
    const Case cases[] = {
        {"Programs\\Tessarine", text_of(LR"(D:\Boards)"), InstallStep::folder_text,
         "install folder Programs\\Tessarine"},
        {"", text_of(LR"(D:\Boards)"), InstallStep::folder_text, "install folder "},
        {text_of(LR"(D:\taken)"), text_of(LR"(D:\Boards)"), InstallStep::folder_is_a_file,
         "install folder " + logged(LR"(D:\taken)")},
        {text_of(install_dir.c_str()), "Boards", InstallStep::folder_text, "boards folder Boards"},
        {text_of(install_dir.c_str()), text_of(LR"(D:\taken)"), InstallStep::folder_is_a_file,
         "boards folder " + logged(LR"(D:\taken)")},
    };
    // Taken after D:\taken is added, so it is the state that every case must leave behind.
    const auto before = files.paths();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        // The log grows over the cases, so each one compares with its own starting count: a
        // refusal adds exactly one line.
        const std::size_t lines = log.lines().size();
        InstallOutcome outcome =
            install({.install_dir = Path::from_text(c.install_dir),
                     .boards_dir = Path::from_text(c.boards_dir)});
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().step, c.step);
        EXPECT_FALSE(outcome.error().text.empty());
        EXPECT_EQ(files.paths(), before) << "nothing is made for a refused request";
        ASSERT_EQ(log.lines().size(), lines + 1);
        EXPECT_EQ(log.lines().back(), (Line{c.refused, "refused"}));
    }
}

TEST_F(InstallCourse, PlacesTheFilesMakesTheFoldersAndRecordsAnotherBoardsFolder) {
    const std::wstring program = install_dir + LR"(\Tessarine.exe)";
    const std::wstring icon = install_dir + LR"(\Tessarine.ico)";
    const std::wstring loader = install_dir + LR"(\WebView2Loader.dll)";
    const std::wstring settings = LR"(C:\Users\u\AppData\Roaming\Tessarine\settings.json)";
    // With desktop left off, the two shortcuts counted below come from start_menu alone.
    InstallOutcome outcome = install({.install_dir = Path(install_dir),
                                      .boards_dir = Path(LR"(D:\Boards)"),
                                      .start_menu = true});
    ASSERT_TRUE(outcome) << outcome.error().text;
    EXPECT_EQ(outcome->install_dir, Path(install_dir));
    EXPECT_FALSE(outcome->launched);

    EXPECT_EQ(files.bytes(Path(program)), test::program_bytes());
    EXPECT_EQ(files.bytes(Path(icon)), bytes_of(assets::icon_file()));
    EXPECT_EQ(files.bytes(Path(loader)), bytes_of(assets::webview2_loader()));
    EXPECT_TRUE(files.has_folder(Path(LR"(D:\Boards)")));
    // Written because D:\Boards is not the default boards folder.
    EXPECT_EQ(files.bytes(Path(settings)), settings_file_text(text_of(LR"(D:\Boards)")));
    EXPECT_TRUE(files.has_folder(Path(
        LR"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Tessarine)")));

    const std::vector<Line> lines = log.lines();
    // Must stop the test here when lines are missing, since the range of seven below would run
    // past the end.
    ASSERT_GE(lines.size(), 7u);
    // The order is that of run_install: the program files are placed before the boards folder is
    // made, and the shell integration comes after the settings file.
    const std::vector<Line> expected = {
        {"install folder " + logged(install_dir), "ok"},
        {"copy to " + logged(program), "ok"},
        {"write " + logged(icon), "ok"},
        {"write " + logged(loader), "ok"},
        {"boards folder " + logged(LR"(D:\Boards)"), "ok"},
        {"settings file " + logged(settings), "ok"},
        {"start menu folder " +
             logged(
                 LR"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Tessarine)"),
         "ok"},
    };
    EXPECT_EQ(std::vector<Line>(lines.begin(), lines.begin() + 7), expected);
    // The script has nowhere to go: this file system has no temporary folder. So the program
    // makes the two shortcuts, the uninstall entry's 13 values and the file type's 4 itself.
    ASSERT_EQ(lines.size(), 8u + 19u + 1u);
    EXPECT_TRUE(lines[7].step.starts_with("write script in ")) << lines[7].step;
    EXPECT_EQ(lines[7].outcome, "failed");
    for (std::size_t i = 8; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].outcome, "ok");
    EXPECT_EQ(lines.back(), (Line{"shell integration", "complete"}));
    EXPECT_EQ(integration.shortcuts.size(), 2u);
    // The entry's 13 values and the file type's 4, and the record of the shortcuts made.
    EXPECT_EQ(integration.values.size(), 17u + 2u);
    EXPECT_EQ(integration.refreshes, 1);
    EXPECT_TRUE(outcome->integration.complete());
}

TEST_F(InstallCourse, TheDefaultBoardsFolderIsNotRecorded) {
    ASSERT_TRUE(install({.install_dir = Path(install_dir),
                         .boards_dir = Path(LR"(C:\Users\u\Documents\Tessarine)"),
                         .skip_registry = true}));
    EXPECT_FALSE(
        files.has_file(Path(LR"(C:\Users\u\AppData\Roaming\Tessarine\settings.json)")));
    const std::vector<Line> lines = log.lines();
    ASSERT_GE(lines.size(), 2u);
    // With the registry skipped and no earlier install recorded, nothing is logged between the
    // settings file and the shell integration.
    EXPECT_EQ(lines[lines.size() - 2],
              (Line{"settings file", "unchanged: the boards folder is the default"}));
    EXPECT_EQ(lines.back(), (Line{"shell integration", "skipped"}));
    // This covers the record of the shortcuts too, which run_install leaves out under the same
    // flag.
    EXPECT_EQ(integration.writes, 0) << "nothing is made with skipRegistry";
}

TEST_F(InstallCourse, AFreshStartLogsWhatTheArchivingDid) {
    files.add_file(Path(LR"(D:\Boards\a.tessarine)"), "a");
    // Lies in the settings folder under APPDATA, which a fresh start clears before the boards
    // folder is recorded there.
    files.add_file(Path(LR"(C:\Users\u\AppData\Roaming\Tessarine\old.txt)"), "old");
    const InstallRequest request{.install_dir = Path(install_dir),
                                 .boards_dir = Path(LR"(D:\Boards)"),
                                 .start_fresh = true,
                                 .skip_registry = true};
    ASSERT_TRUE(install(request));
    EXPECT_FALSE(files.has_file(Path(LR"(D:\Boards\a.tessarine)")));
    EXPECT_TRUE(files.has_folder(Path(LR"(D:\Boards\Personal)")));
    EXPECT_FALSE(files.has_file(Path(LR"(C:\Users\u\AppData\Roaming\Tessarine\old.txt)")));
    EXPECT_EQ(outcome_of(log.lines(), "fresh start: archive " + logged(LR"(D:\Boards)")), "done");

    // An archive folder that cannot be made: the line says so, and the install goes on.
    files.add_file(Path(LR"(E:\Boards\.backups)"), "a file in the way");
    files.add_file(Path(LR"(E:\Boards\b.tessarine)"), "b");
    InstallRequest again = request;
    again.boards_dir = Path(LR"(E:\Boards)");
    ASSERT_TRUE(install(again));
    // The error of the archiving is logged in place of done, and is not returned as an
    // InstallFailure.
    EXPECT_EQ(outcome_of(log.lines(), "fresh start: archive " + logged(LR"(E:\Boards)")), "failed");
    // With no backup folder to go to, the board stays where it was, its bytes unchanged.
    EXPECT_EQ(files.bytes(Path(LR"(E:\Boards\b.tessarine)")), "b");
}

}  // namespace
}  // namespace tessarine

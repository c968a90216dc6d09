// The uninstall cleanup over a file system in memory: what goes and what stays of the product's
// folders, files and the boards.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/course_fixture.h"
#include "support/memory_files.h"
#include "support/memory_machine.h"
#include "uninstall/session.h"

namespace tessarine {
namespace {

using test::windows_style;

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
            files.add_file(windows_style(file), "x");
        }
        // No settings: the boards folder is the default one.
        (void)files.delete_file(
            windows_style(LR"(C:\Users\u\AppData\Roaming\Tessarine\settings.json)"));
        files.add_file(windows_style(LR"(C:\Users\u\AppData\Roaming\Tessarine\other.json)"), "x");
    }

    bool has(const wchar_t* path) const {
        return files.has_file(windows_style(path)) || files.has_folder(windows_style(path));
    }

    test::MemoryEnvironment environment{
        {L"USERPROFILE", windows_style(LR"(C:\Users\u)").native()},
        {L"APPDATA", windows_style(LR"(C:\Users\u\AppData\Roaming)").native()},
        {L"LOCALAPPDATA", windows_style(LR"(C:\Users\u\AppData\Local)").native()},
    };
    test::MemoryFiles files;
    test::MemoryIntegration integration;
    test::MemoryProcesses processes;
    ProgramAt program{windows_style(LR"(C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.exe)"),
                      files};
    host::Machine machine{files, integration, environment, integration, processes, program};
    test::LogCapture log{L"cleanup"};
};

TEST_F(CleanupCourse, KeepingTheBoardsRemovesTheProductsFoldersAndShortcutsOnly) {
    (void)perform_clean_uninstall_cleanup(machine, false, BoardCount::when_logging);
    EXPECT_FALSE(has(LR"(C:\Users\u\AppData\Roaming\Tessarine)"));
    EXPECT_FALSE(has(LR"(C:\Users\u\AppData\Local\Tessarine)"));
    EXPECT_FALSE(has(LR"(C:\Users\u\Desktop\Tessarine.lnk)"));
    EXPECT_FALSE(
        has(LR"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Tessarine)"));
    EXPECT_TRUE(has(LR"(C:\Users\u\Desktop\notes.txt)"));
    EXPECT_TRUE(
        has(LR"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Other.lnk)"));
    EXPECT_TRUE(has(LR"(C:\Users\u\Documents\Tessarine\Personal\a.tessarine)"));
    EXPECT_TRUE(has(LR"(C:\Users\u\Documents\Tessarine\b.tessarine)"));
    const std::vector<test::LogCapture::Line> lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(),
              (test::LogCapture::Line{"keep boards C:\\Users\\u\\Documents\\Tessarine", "kept"}));
}

TEST_F(CleanupCourse, WipingTheDefaultBoardsFolderRemovesItWhole) {
    files.add_file(windows_style(LR"(C:\Users\u\Documents\Tessarine\readme.txt)"), "x");
    (void)perform_clean_uninstall_cleanup(machine, true, BoardCount::when_logging);
    EXPECT_FALSE(has(LR"(C:\Users\u\Documents\Tessarine)"));
    EXPECT_TRUE(has(LR"(C:\Users\u\Documents)"));
    EXPECT_FALSE(has(LR"(C:\Users\u\AppData\Roaming\Tessarine)"));
    EXPECT_FALSE(has(LR"(C:\Users\u\AppData\Local\Tessarine)"));
    const std::vector<test::LogCapture::Line> lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(),
              (test::LogCapture::Line{"wipe boards C:\\Users\\u\\Documents\\Tessarine",
                                      "the product's own folder"}));
}

TEST_F(CleanupCourse, AFolderVariableThatIsNoFullPathLeavesItsFoldersAloneAndTheRestGoesOn) {
    // Read against the working folder, the relative settings and data folders would be these.
    files.add_file(windows_style(LR"(Tessarine\settings.json)"), "the user's");
    files.add_file(windows_style(LR"(Tessarine\board.tessarine)"), "the user's");
    environment.set({{L"APPDATA", L""}, {L"LOCALAPPDATA", L"Local"}});
    (void)perform_clean_uninstall_cleanup(machine, false, BoardCount::when_logging);
    EXPECT_TRUE(has(LR"(Tessarine\settings.json)"));
    EXPECT_TRUE(has(LR"(Tessarine\board.tessarine)"));
    EXPECT_TRUE(has(LR"(C:\Users\u\AppData\Roaming\Tessarine\other.json)"));
    EXPECT_TRUE(has(LR"(C:\Users\u\AppData\Local\Tessarine\cache\state.bin)"));
    EXPECT_FALSE(has(LR"(C:\Users\u\Desktop\Tessarine.lnk)")) << "the rest of the course goes on";
    const std::vector<test::LogCapture::Line> lines = log.lines();
    for (const test::LogCapture::Line& named :
         {test::LogCapture::Line{"settings folder", "left alone"},
          test::LogCapture::Line{"data folder", "left alone"},
          test::LogCapture::Line{"start menu", "left alone"}}) {
        EXPECT_NE(std::ranges::find(lines, named), lines.end()) << named.step;
    }
}

}  // namespace
}  // namespace tessarine

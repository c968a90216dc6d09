// The silent install over an earlier install, on a user's machine in memory: which folder it
// upgrades, when it takes the earlier folder's files away, which shortcuts it keeps, and the log
// lines that say so.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "setup/install.h"
#include "setup/silent_install.h"
#include "support/course_fixture.h"
#include "support/memory_machine.h"

namespace tessarine {
namespace {

using product::SilentExit;
using test::LogCapture;
using Line = LogCapture::Line;

// Whether `expected` appear among `lines` in their order, others between them.
testing::AssertionResult has_in_order(const std::vector<Line>& lines,
                                      const std::vector<Line>& expected) {
    auto at = lines.begin();
    for (const Line& line : expected) {
        at = std::find(at, lines.end(), line);
        if (at == lines.end()) {
            return testing::AssertionFailure()
                   << "no line " << testing::PrintToString(line) << " (in its order) among "
                   << testing::PrintToString(lines);
        }
        ++at;
    }
    return testing::AssertionSuccess();
}

const Path kAppData = Path(LR"(C:\Users\u\AppData\Roaming)");
const Path kEarlier = Path(LR"(C:\Old\Tessarine)");
const Path kElsewhere = Path(LR"(D:\Apps\Tessarine)");
const Path kDesktopLink = Path(LR"(C:\Users\u\Desktop\Tessarine.lnk)");
const std::wstring kEntry{product::kUninstallKey.wtext()};

// The earlier install, as the page makes it into C:\Old\Tessarine: both shortcuts, recorded by
// the uninstall entry.
void install_earlier(test::MemoryMachine& machine) {
    const InstallContext context{.machine = machine.machine, .appdata = kAppData};
    ASSERT_TRUE(run_install({.install_dir = kEarlier,
                             .boards_dir = Path(LR"(D:\Boards)"),
                             .desktop = true,
                             .start_menu = true},
                            context));
}

bool has_program(test::MemoryMachine& machine, const Path& folder) {
    return machine.files.has_file(folder / L"Tessarine.exe");
}

// The lines that `run` adds to the log.
template <typename Run>
std::vector<Line> lines_of(const LogCapture& log, Run run) {
    const std::size_t before = log.lines().size();
    run();
    return log.lines_after(before);
}

TEST(Upgrade, UpgradesTheRecordedFolderAndTakesAnotherOneAwayOnceTheEntryNamesTheNewOne) {
    struct Case {
        const char* what;
        std::wstring recorded{};  // the InstallLocation written over the install's, when not empty
        SilentInstallOptions options;
        bool refuse_entry = false;
        Path installed{};             // where the program is afterwards
        bool earlier_kept = false;  // whether the earlier folder still has its program
        std::vector<Line> lines{};
        SilentExit exit = SilentExit::installed;
    };
    const std::string earlier_text = "C:\\Old\\Tessarine";
    const Case cases[] = {
        {.what = "in the same folder",
         .options = {},
         .installed = kEarlier,
         .earlier_kept = true,
         .lines = {{"earlier install", "found"},
                   {"desktop shortcut", "yes"},
                   {"install folder " + earlier_text, "ok"}}},
        {.what = "in the same folder by another spelling",
         .recorded = Path(LR"(c:\OLD\tessarine)").native(),
         .options = {.install_dir = kEarlier},
         .installed = kEarlier,
         .earlier_kept = true,
         .lines = {{"earlier install", "found"}, {"install folder " + earlier_text, "ok"}}},
        {.what = "in another folder",
         .options = {.install_dir = kElsewhere},
         .installed = kElsewhere,
         .lines = {{"earlier install", "found"},
                   {"install folder D:\\Apps\\Tessarine", "ok"},
                   {"shell integration", "complete"},
                   {"earlier install folder " + earlier_text, "removed"}}},
        {.what = "in another folder, the entry refused",
         .options = {.install_dir = kElsewhere},
         .refuse_entry = true,
         .installed = kElsewhere,
         .earlier_kept = true,
         .lines = {{"earlier install", "found"},
                   {"shell integration", "incomplete"},
                   {"earlier install folder " + earlier_text,
                    "kept: the uninstall entry does not name this install"}},
         .exit = SilentExit::not_registered},
        {.what = "recorded by a folder that is not a full path",
         .recorded = L"Old\\Tessarine",
         .options = {},
         .installed = Path(LR"(C:\Users\u\AppData\Local\Programs\Tessarine)"),
         .earlier_kept = true,
         .lines = {{"earlier install", "not an install, not used"},
                   {"desktop shortcut", "yes"},
                   {"install folder C:\\Users\\u\\AppData\\Local\\Programs\\Tessarine", "ok"}}},
    };
    LogCapture log{L"upgrade"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MemoryMachine machine;
        install_earlier(machine);
        if (!c.recorded.empty())
            machine.integration.values[{kEntry, L"InstallLocation"}].text = c.recorded;
        if (c.refuse_entry) machine.integration.refused = {kEntry};

        const std::vector<Line> lines = lines_of(
            log, [&] { EXPECT_EQ(run_silent_install(c.options, machine.machine), c.exit); });
        EXPECT_TRUE(has_in_order(lines, c.lines));
        if (c.earlier_kept) {
            EXPECT_FALSE(
                has_in_order(lines, {{"earlier install folder " + earlier_text, "removed"}}));
        }
        EXPECT_TRUE(has_program(machine, c.installed));
        EXPECT_EQ(has_program(machine, kEarlier), c.earlier_kept);
        EXPECT_EQ(machine.files.has_folder(kEarlier), c.earlier_kept);
    }
}

TEST(Upgrade, KeepsTheShortcutsAsTheEarlierInstallLeftThemUnlessAskedOtherwise) {
    const Path menu_link = Path(
        LR"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Tessarine\Tessarine.lnk)");
    struct Case {
        const char* what;
        SilentInstallOptions options;
        bool desktop_removed = false;  // by the user, after the earlier install
        bool desktop_after = false;
        std::vector<Line> lines{};
    };
    const Case cases[] = {
        {.what = "both kept",
         .options = {},
         .desktop_after = true,
         .lines = {{"desktop shortcut", "yes"}, {"start menu shortcuts", "yes"}}},
        {.what = "a removed one stays removed",
         .options = {},
         .desktop_removed = true,
         .lines = {{"desktop shortcut", "no"}, {"start menu shortcuts", "yes"}}},
        {.what = "a removed one made again when asked for",
         .options = {.desktop = ShortcutChoice::on},
         .desktop_removed = true,
         .desktop_after = true,
         .lines = {{"desktop shortcut", "yes"}}},
        {.what = "left out when asked, in place",
         .options = {.desktop = ShortcutChoice::off},
         .desktop_after = true,  // the same folder: the shortcut names this install still
         .lines = {{"desktop shortcut", "no"}}},
        {.what = "left out when asked, in another folder: the earlier one goes",
         .options = {.install_dir = kElsewhere, .desktop = ShortcutChoice::off},
         .lines = {{"desktop shortcut", "no"},
                   {"earlier install folder C:\\Old\\Tessarine", "removed"},
                   {"delete the earlier install's shortcut C:\\Users\\u\\Desktop\\Tessarine.lnk",
                    "ok"}}},
    };
    LogCapture log{L"upgrade-shortcuts"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MemoryMachine machine;
        install_earlier(machine);
        if (c.desktop_removed) {
            ASSERT_TRUE(machine.files.delete_file(kDesktopLink));
        }

        const std::vector<Line> lines = lines_of(log, [&] {
            EXPECT_EQ(run_silent_install(c.options, machine.machine), SilentExit::installed);
        });
        EXPECT_TRUE(has_in_order(lines, c.lines));
        EXPECT_EQ(machine.files.has_file(kDesktopLink), c.desktop_after);
        EXPECT_TRUE(machine.files.has_file(menu_link));
    }
}

}  // namespace
}  // namespace tessarine

/*
 * Runs the repair against machines held in memory: a test installs, takes snapshots of files,
 * registry values and shortcuts, removes something, repairs, and compares the result with the
 * snapshots. The fixture serves two scenario tests, while the last test builds a new machine for
 * each row of a table of losses. An install has to come before the snapshots, and the snapshots
 * before the loss, or the comparisons would prove nothing.
 */
#include "setup/repair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <span>
#include <vector>

#include "assets/embedded.h"
#include "host/system.h"
#include "setup/install.h"
#include "storage/locations.h"
#include "support/course_fixture.h"
#include "support/memory_files.h"
#include "support/memory_integration.h"
#include "support/memory_machine.h"

namespace tessarine {
namespace {

TEST(Repair, MakesTheRecordedShortcutsAndWithoutARecordKeepsWhatIsThere) {
    EXPECT_TRUE(repair_makes_shortcut(true, false)) << "a deleted shortcut is made again";
    EXPECT_FALSE(repair_makes_shortcut(false, true)) << "one the install did not make stays as is";
    // With no record the answer is simply whether the shortcut is there, so these two lines differ
    // only in that argument.
    EXPECT_TRUE(repair_makes_shortcut(std::nullopt, true));
    EXPECT_FALSE(repair_makes_shortcut(std::nullopt, false));
}

using product::SilentExit;
using test::LogCapture;

// A user's machine in memory: the running program, the profile's folders, and the registry and
// shortcuts that the integration reads and writes.
class RepairCourse : public testing::Test {
protected:
    RepairCourse() {
        // The running program must exist among the in-memory files, since the install and the
        // repair copy it from there.
        files.add_file(program, test::program_bytes());
        files.add_folder(Path(LR"(C:\Users\u\AppData\Local)"));
        files.add_folder(
            Path(LR"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs)"));
    }

    // Installs as the page would, with both shortcuts, into D:\Apps\Tessarine.
    void install(bool desktop, bool start_menu) {
        // A fatal assertion in this helper returns only from the helper, so a test goes on after a
        // failed install and its later checks fail too.
        const InstallContext context{.machine = machine, .appdata = appdata};
        ASSERT_TRUE(run_install({.install_dir = install_dir,
                                 .boards_dir = boards,
                                 .desktop = desktop,
                                 .start_menu = start_menu},
                                context));
    }

    test::MemoryEnvironment environment{
        {L"USERPROFILE", Path(LR"(C:\Users\u)").native()},
        {L"APPDATA", Path(LR"(C:\Users\u\AppData\Roaming)").native()},
        {L"LOCALAPPDATA", Path(LR"(C:\Users\u\AppData\Local)").native()},
    };
    // Members are initialised in the order they are declared: program and files must stay above
    // source, and everything that machine is built from must stay above machine.
    const Path program = host::running_program_path().value_or(Path(L"program"));
    const Path appdata = Path(LR"(C:\Users\u\AppData\Roaming)");
    const Path install_dir = Path(LR"(D:\Apps\Tessarine)");
    const Path boards = Path(LR"(D:\Boards)");
    test::MemoryFiles files;
    ProgramAt source{program, files};
    test::MemoryIntegration integration;
    test::MemoryProcesses processes;
    // The one integration object fills two places of the machine, so the registry values and the
    // shortcuts written through either end up where the tests look.
    host::Machine machine{files, integration, environment, integration, processes, source};
    test::LogCapture log{L"repair"};
};

// Loses three unlike things at once, a shortcut, a registry value and a file, and checks that the
// repair brings back exactly those. A board file lies outside the install folder to show that its
// content stays as it was.
TEST_F(RepairCourse, RestoresTheLostShortcutValueAndIconAndNothingElse) {
    install(true, true);
    files.add_file(boards / L"plan.tessarine", "{\"board\":1}");
    const std::wstring desktop_link = desktop_shortcut(environment).value().native();
    ASSERT_TRUE(integration.shortcuts.contains(desktop_link));
    const std::wstring entry(product::kUninstallKey.wtext());
    // Installed on another day: the repair keeps that day.
    integration.values[{entry, L"InstallDate"}].text = L"20250102";
    // Copied after the date was changed, so the later comparison also proves that the repair did
    // not write a new date.
    const auto values = integration.values;
    const auto shortcuts = integration.shortcuts;
    ASSERT_EQ(values.at({entry + L"\\Shortcuts", L"Desktop"}).number, 1u) << "the record";

    integration.shortcuts.erase(desktop_link);
    integration.values.erase({entry, L"DisplayIcon"});
    ASSERT_TRUE(files.delete_file(install_dir / L"Tessarine.ico"));
    // Taken after the losses, unlike the two copies above: whatever is in the later set but not in
    // this one was created by the repair.
    const std::set<std::string> paths = files.paths();

    EXPECT_EQ(run_repair(machine), SilentExit::installed);
    EXPECT_EQ(integration.shortcuts, shortcuts);
    EXPECT_EQ(integration.values, values);
    const std::span<const char> icon = assets::icon_file();
    EXPECT_EQ(files.bytes(install_dir / L"Tessarine.ico"), std::string(icon.data(), icon.size()));
    std::set<std::string> added = files.paths();
    // Leaves only the paths that were not there before the repair, which should be the icon alone.
    std::erase_if(added, [&](const std::string& path) { return paths.contains(path); });
    EXPECT_EQ(added.size(), 1u) << "only the icon is new: " << testing::PrintToString(added);
    EXPECT_EQ(files.bytes(boards / L"plan.tessarine"), "{\"board\":1}");
    EXPECT_EQ(files.bytes(install_dir / L"Tessarine.exe"), test::program_bytes());
}

TEST_F(RepairCourse, MakesOnlyTheShortcutsTheLastInstallMadeAndNeedsAnInstall) {
    // Nothing is installed yet, so the repair must stop before it writes: no values, no shortcuts
    // and no install folder.
    EXPECT_EQ(run_repair(machine), SilentExit::nothing_to_repair);
    EXPECT_TRUE(integration.values.empty() && integration.shortcuts.empty());
    EXPECT_FALSE(files.has_folder(install_dir));

    install(false, true);
    // Only the shortcuts go; the registry values stay, and with them the record of false for the
    // desktop and true for the Start menu. That record is why two come back and not three.
    integration.shortcuts.clear();
    EXPECT_EQ(run_repair(machine), SilentExit::installed);
    EXPECT_EQ(integration.shortcuts.size(), 2u) << "the Start menu's two, no desktop shortcut";
    EXPECT_FALSE(integration.shortcuts.contains(desktop_shortcut(environment).value().native()));
}

// The repair of each item an install makes, lost alone: the item is back as the install made it,
// the rest is as it was, and the log names what the repair did.
TEST(RepairOfEachItem, PutsBackWhatWasLostAndSaysSo) {
    const Path install_dir = Path(LR"(D:\Apps\Tessarine)");
    const Path desktop_link = Path(LR"(C:\Users\u\Desktop\Tessarine.lnk)");
    const Path menu = Path(
        LR"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Tessarine)");
    const std::wstring entry(product::kUninstallKey.wtext());
    const std::wstring file_type(product::kFileTypeKey.wtext());
    // One row of the table: a name for failure messages, the loss itself, the log lines to look
    // for, and whether a repair is expected to succeed.
    struct Case {
        const char* what;
        // Runs on a machine that already has the install, and must change the paths, the registry
        // values or the program's bytes, or the check after it fails the row.
        std::function<void(test::MemoryMachine&)> lose;
        std::vector<LogCapture::Line> lines;  // among the repair's, in their order
        // A folder without the program is no install: a repair leaves it as it is.
        bool repaired = true;
    };
    const std::string folder = "D:\\Apps\\Tessarine";
    const Case cases[] = {
        {"the program",
         [&](test::MemoryMachine& m) {
             // The other files remain, so the folder is neither the product's nor empty. The
             // repair therefore ends at its first check, and the row expects the loss to stay.
             ASSERT_TRUE(m.files.delete_file(install_dir / L"Tessarine.exe"));
         },
         {{"recorded install", "nothing to repair"}},
         false},
        {"the program, an older build of it",
         [&](test::MemoryMachine& m) {
             // The file stays at its path with other bytes, so only the comparison of contents can
             // see this loss and its repair.
             m.files.add_file(install_dir / L"Tessarine.exe", test::program_bytes("0.9.0"));
         },
         {{"recorded install", "found"}, {"copy to " + folder + "\\Tessarine.exe", "ok"}}},
        {"the icon",
         [&](test::MemoryMachine& m) {
             ASSERT_TRUE(m.files.delete_file(install_dir / L"Tessarine.ico"));
         },
         {{"copy to " + folder + "\\Tessarine.exe", "unchanged: the file is right"},
          {"write " + folder + "\\Tessarine.ico", "ok"}}},
        {"the loader",
         [&](test::MemoryMachine& m) {
             ASSERT_TRUE(m.files.delete_file(install_dir / L"WebView2Loader.dll"));
         },
         {{"write " + folder + "\\WebView2Loader.dll", "ok"}}},
        {"the install folder",
         [&](test::MemoryMachine& m) {
             for (const wchar_t* file :
                  {L"Tessarine.exe", L"Tessarine.ico", L"WebView2Loader.dll"}) {
                 ASSERT_TRUE(m.files.delete_file(install_dir / file));
             }
             // With the folder gone too, the repair meets a missing folder, which it accepts. That
             // is the difference from the first row, where only the program is lost.
             ASSERT_TRUE(m.files.remove_folder(install_dir));
         },
         {{"install folder " + folder, "ok"}, {"copy to " + folder + "\\Tessarine.exe", "ok"}}},
        {"a value of the uninstall entry",
         [&](test::MemoryMachine& m) {
             m.integration.values.erase({entry, L"DisplayName"});
         },
         {{"uninstall entry DisplayName", "ok"}, {"shell integration", "complete"}}},
        {"a value of the file type",
         [&](test::MemoryMachine& m) {
             m.integration.values.erase({file_type, L""});
         },
         {{"shell integration", "complete"}}},
        {"the desktop shortcut",
         [&](test::MemoryMachine& m) { ASSERT_TRUE(m.files.delete_file(desktop_link)); },
         {{"desktop shortcut", "yes"},
          {"desktop shortcut C:\\Users\\u\\Desktop\\Tessarine.lnk", "ok"}}},
        {"the Start menu's shortcuts",
         [&](test::MemoryMachine& m) {
             ASSERT_TRUE(m.files.delete_file(menu / L"Tessarine.lnk"));
             ASSERT_TRUE(m.files.delete_file(menu / L"Uninstall Tessarine.lnk"));
         },
         {{"start menu shortcuts", "yes"},
          {"start menu folder " +
               utf8_from_wide(
                   LR"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Tessarine)"),
           "ok"}}},
    };
    // One capture spans all rows, so each row has to note where its own lines begin.
    LogCapture log{L"repair-each"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new machine for each row keeps one row's loss out of the next.
        test::MemoryMachine machine;
        const InstallContext context{
            .machine = machine.machine,
            .appdata = Path(LR"(C:\Users\u\AppData\Roaming)")};
        ASSERT_TRUE(run_install({.install_dir = install_dir,
                                 .boards_dir = Path(LR"(D:\Boards)"),
                                 .desktop = true,
                                 .start_menu = true},
                                context));
        const std::set<std::string> paths = machine.files.paths();
        const auto values = machine.integration.values;
        const auto shortcuts = machine.integration.shortcuts;
        const std::string program = machine.files.bytes(install_dir / L"Tessarine.exe");
        c.lose(machine);
        // Guards the row itself: if the loss changed nothing, the comparisons below would pass
        // without any repair.
        ASSERT_TRUE(machine.files.paths() != paths || machine.integration.values != values ||
                    machine.files.bytes(install_dir / L"Tessarine.exe") != program)
            << "something is lost";
        // Counted after the install, so that the install's own lines, which may read the same,
        // cannot satisfy the row.
        const std::size_t before = log.lines().size();

        // The state after the loss is what a refused repair must leave behind; a completed one
        // must return to the state before it.
        const std::set<std::string> lost = machine.files.paths();
        EXPECT_EQ(run_repair(machine.machine),
                  c.repaired ? SilentExit::installed : SilentExit::nothing_to_repair);
        EXPECT_EQ(machine.files.paths(), c.repaired ? paths : lost);
        if (c.repaired) EXPECT_EQ(machine.files.bytes(install_dir / L"Tessarine.exe"), program);
        // Holds for the refused row as well, because its loss is a file and leaves the registry
        // values alone.
        EXPECT_EQ(machine.integration.values, values);
        EXPECT_EQ(machine.integration.shortcuts, shortcuts);
        const std::vector<LogCapture::Line> lines = log.lines_after(before);
        auto at = lines.begin();
        for (const LogCapture::Line& line : c.lines) {
            // Each search starts just after the previous match, so other lines may stand between
            // but the order counts. For the icon row, the "copy to" line must come before the
            // "write" line.
            at = std::find(at, lines.end(), line);
            EXPECT_NE(at, lines.end())
                << testing::PrintToString(line) << " among " << testing::PrintToString(lines);
            // Moving on from the end iterator would be undefined, so the first line not found ends
            // the search.
            if (at == lines.end()) break;
            ++at;
        }
    }
}

}  // namespace
}  // namespace tessarine

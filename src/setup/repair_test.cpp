#include "setup/repair.h"

#include <gtest/gtest.h>

#include <span>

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
    EXPECT_TRUE(repair_makes_shortcut(std::nullopt, true));
    EXPECT_FALSE(repair_makes_shortcut(std::nullopt, false));
}

TEST(Repair, MendsTheFolderThatTheUninstallEntryRecordsWhenItIsAFullPath) {
    EXPECT_EQ(repair_folder(L"C:\\Apps\\Tessarine"), "C:\\Apps\\Tessarine");
    EXPECT_EQ(repair_folder(L"\\\\server\\share\\Tessarine"), "\\\\server\\share\\Tessarine");
    EXPECT_EQ(repair_folder(L"C:\\Apps\\T\u00e9ssarine"), "C:\\Apps\\T\xc3\xa9ssarine");
    for (const wchar_t* not_full : {L"", L"Apps\\Tessarine", L"C:Apps", L"\\Apps"}) {
        EXPECT_EQ(repair_folder(std::wstring(not_full)), std::nullopt);
    }
    EXPECT_EQ(repair_folder(std::nullopt), std::nullopt);
}

using product::SilentExit;
using test::windows_style;

// A user's machine in memory: the running program, the profile's folders, and the registry and
// shortcuts that the integration reads and writes.
class RepairCourse : public testing::Test {
protected:
    RepairCourse() {
        files.add_file(program, "program");
        files.add_folder(windows_style(LR"(C:\Users\u\AppData\Local)"));
        files.add_folder(
            windows_style(LR"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs)"));
    }

    // Installs as the page would, with both shortcuts, into D:\Apps\Tessarine.
    void install(bool desktop, bool start_menu) {
        const InstallContext context{.machine = machine, .appdata = appdata.native()};
        ASSERT_TRUE(run_install({.install_dir = install_dir.text(),
                                 .boards_dir = boards.text(),
                                 .desktop = desktop,
                                 .start_menu = start_menu},
                                context));
    }

    test::MemoryEnvironment environment{
        {L"USERPROFILE", windows_style(LR"(C:\Users\u)").native()},
        {L"APPDATA", windows_style(LR"(C:\Users\u\AppData\Roaming)").native()},
        {L"LOCALAPPDATA", windows_style(LR"(C:\Users\u\AppData\Local)").native()},
    };
    const Path program = host::running_program_path().value_or(Path(L"program"));
    const Path appdata = windows_style(LR"(C:\Users\u\AppData\Roaming)");
    const Path install_dir = windows_style(LR"(D:\Apps\Tessarine)");
    const Path boards = windows_style(LR"(D:\Boards)");
    test::MemoryFiles files;
    ProgramAt source{program, files};
    test::MemoryIntegration integration;
    test::MemoryProcesses processes;
    host::Machine machine{files, integration, environment, integration, processes, source};
    test::LogCapture log{L"repair"};
};

TEST_F(RepairCourse, RestoresTheLostShortcutValueAndIconAndNothingElse) {
    install(true, true);
    files.add_file(boards / L"plan.tessarine", "{\"board\":1}");
    const std::wstring desktop_link = desktop_shortcut(environment).value().native();
    ASSERT_TRUE(integration.shortcuts.contains(desktop_link));
    const std::wstring entry(product::kUninstallKey.wtext());
    // Installed on another day: the repair keeps that day.
    integration.values[{entry, L"InstallDate"}].text = L"20250102";
    const auto values = integration.values;
    const auto shortcuts = integration.shortcuts;
    ASSERT_EQ(values.at({entry + L"\\Shortcuts", L"Desktop"}).number, 1u) << "the record";

    integration.shortcuts.erase(desktop_link);
    integration.values.erase({entry, L"DisplayIcon"});
    ASSERT_TRUE(files.delete_file(install_dir / L"Tessarine.ico"));
    const std::set<std::string> paths = files.paths();

    EXPECT_EQ(run_repair(machine), SilentExit::installed);
    EXPECT_EQ(integration.shortcuts, shortcuts);
    EXPECT_EQ(integration.values, values);
    const std::span<const char> icon = assets::icon_file();
    EXPECT_EQ(files.bytes(install_dir / L"Tessarine.ico"), std::string(icon.data(), icon.size()));
    std::set<std::string> added = files.paths();
    std::erase_if(added, [&](const std::string& path) { return paths.contains(path); });
    EXPECT_EQ(added.size(), 1u) << "only the icon is new: " << testing::PrintToString(added);
    EXPECT_EQ(files.bytes(boards / L"plan.tessarine"), "{\"board\":1}");
    EXPECT_EQ(files.bytes(install_dir / L"Tessarine.exe"), "program");
}

TEST_F(RepairCourse, MakesOnlyTheShortcutsTheLastInstallMadeAndNeedsAnInstall) {
    EXPECT_EQ(run_repair(machine), SilentExit::nothing_to_repair);
    EXPECT_TRUE(integration.values.empty() && integration.shortcuts.empty());
    EXPECT_FALSE(files.has_folder(install_dir));

    install(false, true);
    integration.shortcuts.clear();
    EXPECT_EQ(run_repair(machine), SilentExit::installed);
    EXPECT_EQ(integration.shortcuts.size(), 2u) << "the Start menu's two, no desktop shortcut";
    EXPECT_FALSE(integration.shortcuts.contains(desktop_shortcut(environment).value().native()));
}

}  // namespace
}  // namespace tessarine

// The silent install over a file system, a registry and shortcuts in memory: the exit status it
// ends with.

#include "setup/silent_install.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/system.h"
#include "storage/locations.h"
#include "support/course_fixture.h"
#include "support/memory_files.h"
#include "support/memory_integration.h"
#include "support/memory_machine.h"

namespace tessarine {
namespace {

using product::SilentExit;

TEST(SilentInstallCourse, EndsWithTheStatusOfWhatWentWrong) {
    test::MemoryFiles files;
    const host::Result<Path> program = host::running_program_path();
    ASSERT_TRUE(program);
    files.add_file(*program, test::program_bytes());
    ProgramAt running(*program, files);
    files.add_file(Path(LR"(D:\taken)"), "a file");
    files.add_folder(Path(LR"(C:\Users\u\AppData\Local)"));
    files.add_folder(Path(LR"(C:\Users\u\AppData\Roaming)"));
    test::LogCapture log(L"silent-install");
    test::MemoryEnvironment environment{
        {L"USERPROFILE", Path(LR"(C:\Users\u)").native()},
        {L"APPDATA", Path(LR"(C:\Users\u\AppData\Roaming)").native()},
        {L"LOCALAPPDATA", Path(LR"(C:\Users\u\AppData\Local)").native()},
    };
    const Path good = Path(LR"(D:\Apps\Tessarine)");
    const Path boards = Path(LR"(D:\Boards)");

    const std::wstring menu_shortcut =
        (start_menu_folder(Path(LR"(C:\Users\u\AppData\Roaming)")) /
         product::kShortcutFile.wtext())
            .native();
    struct Case {
        const char* what;
        SilentInstallOptions options;
        SilentExit exit;
        std::set<std::wstring> refused{};  // what the registry and the shell refuse to write
    };
    const Case cases[] = {
        {"a folder that is not a full path",
         {.install_dir = Path::from_text("Apps\\Tessarine")},
         SilentExit::usage_error},
        {"a boards folder that is not a full path",
         {.install_dir = good, .boards_dir = Path::from_text("Boards")},
         SilentExit::usage_error},
        {"a folder that names a file",
         {.install_dir = Path(LR"(D:\taken)")},
         SilentExit::install_failed},
        {"installed, and everything made", {.install_dir = good, .boards_dir = boards},
         SilentExit::installed},
        {"installed, but the uninstall entry is refused",
         {.install_dir = good, .boards_dir = boards},
         SilentExit::not_registered,
         {std::wstring(product::kUninstallKey.wtext())}},
        {"installed and registered, but a shortcut is refused",
         {.install_dir = good, .boards_dir = boards},
         SilentExit::not_integrated,
         {menu_shortcut}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MemoryIntegration integration;
        integration.refused = c.refused;
        test::MemoryProcesses processes;
        host::Machine machine{files, integration, environment, integration, processes, running};
        EXPECT_EQ(run_silent_install(c.options, machine), c.exit);
    }
    EXPECT_EQ(files.bytes(Path(LR"(D:\Apps\Tessarine\Tessarine.exe)")),
              test::program_bytes());

    {
        test::MemoryEnvironment no_appdata = environment;
        no_appdata.set({{L"APPDATA", std::nullopt}});
        test::MemoryIntegration integration;
        test::MemoryProcesses processes;
        host::Machine machine{files, integration, no_appdata, integration, processes, running};
        EXPECT_EQ(run_silent_install({.install_dir = good}, machine), SilentExit::install_failed);
    }
    {
        // Without a folder asked for, none recorded and no LOCALAPPDATA, there is no default.
        test::MemoryEnvironment no_localappdata = environment;
        no_localappdata.set({{L"LOCALAPPDATA", std::nullopt}});
        test::MemoryIntegration integration;
        test::MemoryProcesses processes;
        host::Machine machine{files, integration, no_localappdata, integration, processes, running};
        EXPECT_EQ(run_silent_install({.boards_dir = boards}, machine), SilentExit::install_failed);
    }
}

}  // namespace
}  // namespace tessarine

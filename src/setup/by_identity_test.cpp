// The courses over the recorded install by what its folder holds, on a user's machine in memory:
// an entry that names no install loses nothing to an upgrade or a repair, a newer install is left
// to itself, and every item asked for and not made is missing.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "setup/install.h"
#include "setup/repair.h"
#include "setup/silent_install.h"
#include "support/course_fixture.h"
#include "support/memory_machine.h"

namespace tessarine {
namespace {

using product::SilentExit;

// The registry key that record() writes under, held as a wide string because it forms the first
// half of each key into the integration values.
const std::wstring kEntry{product::kUninstallKey.wtext()};
// Where a silent install is expected to put the program when its options give no install_dir and
// the recorded folder is not taken for an install.
const Path kDefault = Path(LR"(C:\Users\u\AppData\Local\Programs\Tessarine)");

// Sets only the InstallLocation value and lays no files, so a test can make the entry point at a
// folder that holds something else. A second call for the same machine replaces the first folder.
void record(test::MemoryMachine& machine, const Path& folder) {
    machine.integration.values[{kEntry, L"InstallLocation"}] = {
        .type = host::RegistryValue::Type::string, .text = folder.native()};
}

// Each case gets a new machine and runs the repair before the install on it. The order matters:
// the repair must leave the paths unchanged, so the install then starts from the same layout that
// `before` describes.
TEST(ByIdentity, AnEntryThatNamesNoInstallIsNeitherUpgradedNorRepairedNorRetired) {
    struct Case {
        const char* what;
        Path recorded;
        std::function<void(test::MemoryMachine&)> lay_out;
    };
    const Path documents = Path(LR"(C:\Users\u\Documents)");
    const Path music = Path(LR"(C:\Users\u\Music)");
    const Path mine = Path(LR"(D:\Mine)");
    const Case cases[] = {
        {"Documents with an icon of the user's", documents,
         [&](test::MemoryMachine& m) { m.files.add_file(documents / L"Tessarine.ico", "mine"); }},
        {"an empty known folder", music,
         [&](test::MemoryMachine& m) { m.files.add_folder(music); }},
        {"a folder of the user's with another program", mine,
         [&](test::MemoryMachine& m) {
             m.files.add_file(mine / L"Tessarine.exe", "another program");
             m.files.add_file(mine / L"notes.txt", "mine");
         }},
        {"the Windows folder", Path(LR"(C:\Windows)"),
         [](test::MemoryMachine& m) {
             m.files.add_file(Path(LR"(C:\Windows\notepad.exe)"), "system");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MemoryMachine machine;
        // Both folders are known in every case, though only the first two cases record one of
        // them.
        machine.environment.known = {documents, music};
        machine.environment.set({{L"SystemRoot", Path(LR"(C:\Windows)").native()}});
        c.lay_out(machine);
        record(machine, c.recorded);
        // Taken after the layout and before either course runs. It holds paths only, so changed
        // contents need the separate byte comparisons below.
        const std::set<std::string> before = machine.files.paths();

        EXPECT_EQ(run_repair(machine.machine), SilentExit::nothing_to_repair);
        EXPECT_EQ(machine.files.paths(), before);

        // Taken for no earlier install: the default folder, the folder named left as it was.
        EXPECT_EQ(
            run_silent_install({.boards_dir = Path(LR"(D:\Boards)")}, machine.machine),
            SilentExit::installed);
        EXPECT_TRUE(machine.files.has_file(kDefault / L"Tessarine.exe"));
        // Checks for a subset, not equality, because the install into the default folder adds
        // paths of its own.
        for (const std::string& path : before) {
            EXPECT_TRUE(machine.files.paths().contains(path)) << path;
        }
        // Nothing of the program's was written there, and nothing of the user's changed.
        EXPECT_FALSE(machine.files.has_file(c.recorded / L"WebView2Loader.dll"));
        // This case lays its own Tessarine.exe in the recorded folder, so absence cannot be asked
        // for there; the unchanged bytes show that it was not overwritten.
        if (c.recorded == mine) {
            EXPECT_EQ(machine.files.bytes(c.recorded / L"Tessarine.exe"), "another program");
        } else {
            EXPECT_FALSE(machine.files.has_file(c.recorded / L"Tessarine.exe"));
        }
        // Only the first case lays this icon. Were it deleted, the loop over `before` would
        // already have failed, so this condition hides no loss.
        if (machine.files.has_file(documents / L"Tessarine.ico")) {
            EXPECT_EQ(machine.files.bytes(documents / L"Tessarine.ico"), "mine");
        }
    }
}

// A real silent install comes first, so the registry values and files are those of a working
// install; then the program and icon are replaced with newer ones.
TEST(ByIdentity, ARepairLeavesANewerInstallAsItIs) {
    test::MemoryMachine machine;
    const Path folder = Path(LR"(D:\Apps\Tessarine)");
    ASSERT_EQ(
        run_silent_install({.install_dir = folder, .boards_dir = Path(LR"(D:\Boards)")},
                           machine.machine),
        SilentExit::installed);
    machine.files.add_file(folder / L"Tessarine.exe", test::program_bytes("9.1.0"));
    // Contents of its own make a rewritten icon show up, which comparing paths alone would miss.
    machine.files.add_file(folder / L"Tessarine.ico", "the newer icon");
    // A copy, not a reference, so that values written by the repair differ from it.
    const auto values = machine.integration.values;
    const std::set<std::string> paths = machine.files.paths();

    EXPECT_EQ(run_repair(machine.machine), SilentExit::newer_installed);
    EXPECT_EQ(machine.files.bytes(folder / L"Tessarine.exe"), test::program_bytes("9.1.0"));
    EXPECT_EQ(machine.files.bytes(folder / L"Tessarine.ico"), "the newer icon");
    EXPECT_EQ(machine.files.paths(), paths);
    EXPECT_EQ(machine.integration.values, values);
}

TEST(ByIdentity, EveryItemAskedForAndNotMadeIsMissing) {
    struct Case {
        const char* what;
        // Runs before the install and receives the install folder, so the obstacle is already in
        // place when the install reaches that item.
        std::function<void(test::MemoryMachine&, const Path&)> break_it;
        SilentInstallOptions options;
        IntegrationPart part;
    };
    const Path folder = Path(LR"(D:\Apps\Tessarine)");
    const Case cases[] = {
        {"a folder in the icon's place",
         [](test::MemoryMachine& m, const Path& f) { m.files.add_folder(f / L"Tessarine.ico"); },
         {},
         IntegrationPart::icon_file},
        {"a folder in the loader's place",
         [](test::MemoryMachine& m, const Path& f) {
             m.files.add_folder(f / L"WebView2Loader.dll");
         },
         {},
         IntegrationPart::loader_file},
        {"no home and no Desktop",
         [](test::MemoryMachine& m, const Path&) {
             // Both variables are unset, and the case turns the desktop shortcut on, so the
             // shortcut is asked for but has no place to go.
             m.environment.set({{L"USERPROFILE", std::nullopt}, {L"HOME", std::nullopt}});
         },
         {.desktop = ShortcutChoice::on},
         IntegrationPart::desktop_shortcut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MemoryMachine machine;
        c.break_it(machine, folder);
        // The case is const, so its options are copied and the two folders shared by all cases are
        // filled in here.
        SilentInstallOptions options = c.options;
        options.install_dir = folder;
        options.boards_dir = Path(LR"(D:\Boards)");
        EXPECT_EQ(run_silent_install(options, machine.machine), SilentExit::not_integrated);
        // The exit code reports the missing item, yet the program itself must still be in place.
        EXPECT_TRUE(machine.files.has_file(folder / L"Tessarine.exe"));
    }
    // The page names each in its sentence.
    test::MemoryMachine machine;
    machine.files.add_folder(folder / L"Tessarine.ico");
    const InstallContext context{.machine = machine.machine,
                                 .appdata = Path(LR"(C:\Users\u\AppData\Roaming)")};
    InstallOutcome outcome =
        run_install({.install_dir = folder, .boards_dir = Path(LR"(D:\Boards)")}, context);
    // A missing icon still yields an outcome that holds a result, with the gap told in
    // `integration`. The assertion must come before the dereferences below.
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(missing_sentence(outcome->integration)
                    .starts_with("Tessarine is installed, but the icon file ("))
        << missing_sentence(outcome->integration);
}

}  // namespace
}  // namespace tessarine

// The product's places as functions of the environment they are given: which variable each takes,
// what a variable that is not a full path gives, and where the shortcuts lie.

#include "storage/locations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/course_fixture.h"
#include "support/memory_machine.h"

namespace tessarine {
namespace {

using test::MemoryEnvironment;

std::optional<Path> place_of(const Place& place) {
    if (!place) return std::nullopt;
    return *place;
}

TEST(Locations, EachPlaceTakesItsVariableAndNoneThatIsNotAFullPath) {
    const Path home = Path(LR"(C:\Users\u)");
    const Path roaming = Path(LR"(C:\Users\u\AppData\Roaming)");
    const Path local = Path(LR"(C:\Users\u\AppData\Local)");
    struct Case {
        const char* what;
        MemoryEnvironment environment;
        std::optional<Path> home, boards, settings, data, install;
        std::string problem{};  // the words of the first place that is missing, when one is
    };
    const Case cases[] = {
        {"the usual profile",
         {{L"USERPROFILE", home.native()}, {L"APPDATA", roaming.native()},
          {L"LOCALAPPDATA", local.native()}},
         home,
         home / L"Documents" / L"Tessarine",
         roaming / L"Tessarine" / L"settings.json",
         local / L"Tessarine",
         local / L"Programs" / L"Tessarine"},
        {"names compared without regard to case",
         {{L"userprofile", home.native()}, {L"AppData", roaming.native()},
          {L"localappdata", local.native()}},
         home,
         home / L"Documents" / L"Tessarine",
         roaming / L"Tessarine" / L"settings.json",
         local / L"Tessarine",
         local / L"Programs" / L"Tessarine"},
        {"HOME only when USERPROFILE is not set at all",
         {{L"HOME", Path(LR"(D:\Home)").native()}},
         Path(LR"(D:\Home)"),
         Path(LR"(D:\Home\Documents\Tessarine)"),
         std::nullopt,
         std::nullopt,
         std::nullopt,
         "APPDATA is not set"},
        {"an empty USERPROFILE is not replaced by HOME",
         {{L"USERPROFILE", L""}, {L"HOME", Path(LR"(D:\Home)").native()}},
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         "USERPROFILE is empty"},
        {"relative folders name no place",
         {{L"USERPROFILE", L"Users\\u"}, {L"APPDATA", L"Roaming"}, {L"LOCALAPPDATA", L"C:Local"}},
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         "USERPROFILE is not a full path: Users\\u"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const host::Environment& environment = c.environment;
        EXPECT_EQ(place_of(get_user_home_dir(environment)), c.home);
        EXPECT_EQ(place_of(get_default_root_dir(environment)), c.boards);
        EXPECT_EQ(place_of(get_settings_path(environment)), c.settings);
        EXPECT_EQ(place_of(data_folder(environment)), c.data);
        EXPECT_EQ(place_of(default_install_folder(environment)), c.install);
        for (const Place& place : {get_user_home_dir(environment), get_settings_path(environment)}) {
            if (!place) {
                EXPECT_EQ(place.error().text(), c.problem);
                break;
            }
        }
    }
}

TEST(Locations, TheTemporaryFolderIsTheSystemsUnlessTheVariableItTakesIsNoFullPath) {
    const Path system_temp = Path(LR"(C:\Users\u\AppData\Local\Temp\)");
    struct Case {
        MemoryEnvironment environment;
        std::optional<Path> temp;
    };
    const Case cases[] = {
        {{}, system_temp},
        {{{L"TMP", Path(LR"(D:\Temp)").native()}}, system_temp},
        {{{L"TMP", L"Temp"}}, std::nullopt},
        {{{L"TMP", L""}, {L"TEMP", L"Temp"}}, std::nullopt},  // an empty TMP counts as not set
        {{{L"TMP", Path(LR"(D:\Temp)").native()}, {L"TEMP", L"Temp"}}, system_temp},
    };
    for (const Case& c : cases) {
        MemoryEnvironment environment = c.environment;
        environment.temp = system_temp;
        SCOPED_TRACE(testing::PrintToString(environment.variables));
        EXPECT_EQ(place_of(temp_folder(environment)), c.temp);
    }
}

TEST(Locations, TheDesktopShortcutLiesWhereTheShellPutsTheDesktopElseInTheHomeFolder) {
    const Path home = Path(LR"(C:\Users\u)");
    const Path home_link = Path(LR"(C:\Users\u\Desktop\Tessarine.lnk)");
    const Path redirected = Path(LR"(E:\OneDrive\Desktop)");
    MemoryEnvironment environment{{L"USERPROFILE", home.native()}};

    EXPECT_EQ(place_of(desktop_shortcut(environment)), home_link);
    EXPECT_EQ(desktop_shortcuts(environment), std::vector<Path>{home_link});

    environment.desktop = redirected;
    EXPECT_EQ(place_of(desktop_shortcut(environment)), redirected / L"Tessarine.lnk");
    EXPECT_EQ(desktop_shortcuts(environment),
              (std::vector<Path>{redirected / L"Tessarine.lnk", home_link}));

    environment.desktop = Path(LR"(c:\users\U\desktop)");
    EXPECT_EQ(desktop_shortcuts(environment).size(), 1u) << "the same folder, spelt otherwise";

    environment.desktop.reset();
    environment.set({{L"USERPROFILE", std::nullopt}});
    EXPECT_FALSE(desktop_shortcut(environment));
    EXPECT_TRUE(desktop_shortcuts(environment).empty());
}

TEST(Locations, TheProtectedFoldersAreTheShellsTheEnvironmentsAndTheHomeFoldersOwn) {
    const Path home = Path(LR"(C:\Users\u)");
    const Path known = Path(LR"(E:\Redirected\Pictures)");
    const Path onedrive = Path(LR"(E:\OneDrive)");
    MemoryEnvironment environment{{L"USERPROFILE", home.native()},
                                  {L"OneDrive", onedrive.native()},
                                  {L"PUBLIC", L""}};
    environment.known = {known};
    const std::vector<Path> folders = protected_folders(environment);
    for (const Path& expected : {known, home, onedrive, home / L"Documents",
                                 home / L"AppData\\Roaming", home / L"Saved Games"}) {
        EXPECT_NE(std::ranges::find(folders, expected), folders.end()) << expected.text();
    }
    EXPECT_EQ(std::ranges::find(folders, Path()), folders.end()) << "an empty variable is none";
}

}  // namespace
}  // namespace tessarine

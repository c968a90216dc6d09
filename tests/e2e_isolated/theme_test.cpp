// The app window follows the user's apps theme: with AppsUseLightTheme 0 Edge is asked for the dark
// theme and the watcher gives the window the dark caption; with 1, or without the value, the light
// ones. The value lives in this program's own Wine prefix, so no other test sees it change.

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/harness.h"
#include "support/stand_in_log.h"
#include "support/uninstall_fixture.h"

namespace tessarine::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const wchar_t* kPersonalize =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Sets AppsUseLightTheme, or deletes it for nothing.
void set_apps_use_light_theme(std::optional<DWORD> value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    LSTATUS status = value ? RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD,
                                            reinterpret_cast<const BYTE*>(&*value), sizeof *value)
                           : RegDeleteValueW(key, L"AppsUseLightTheme");
    RegCloseKey(key);
    ASSERT_TRUE(status == ERROR_SUCCESS || (!value && status == ERROR_FILE_NOT_FOUND)) << status;
}

// The Edge stand-in's first record, once it is there.
std::optional<StandInRun> first_edge_record(const Sandbox& sandbox) {
    for (auto until = Clock::now() + 20s; Clock::now() < until;) {
        auto runs = read_stand_in_log(sandbox.edge_log());
        if (runs && !runs->empty()) return runs->front();
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

struct Theme {
    const char* name;
    std::optional<DWORD> apps_use_light_theme;
    std::string edge_theme_argument;
    std::vector<std::string> caption;  // attribute, size and value of each DWM call
};

void PrintTo(const Theme& theme, std::ostream* out) { *out << theme.name; }

class WindowTheme : public testing::TestWithParam<Theme> {
protected:
    void TearDown() override { set_apps_use_light_theme(std::nullopt); }
};

TEST_P(WindowTheme, EdgeAndTheCaptionTakeTheUsersTheme) {
    const Theme& theme = GetParam();
    ASSERT_NO_FATAL_FAILURE(set_apps_use_light_theme(theme.apps_use_light_theme));
    Sandbox sandbox(std::string("window-theme-") + theme.name);
    const fs::path dwm_log = sandbox.root / "dwm.log";
    Environment environment = sandbox.environment();
    environment.insert(environment.end(), {{L"TESSARINE_FAKE_EDGE_WINDOW_TITLE", L"Install Tessarine"},
                                           {L"TESSARINE_FAKE_EDGE_WINDOW_MS", L"4000"},
                                           {L"WINEDLLOVERRIDES", L"dwmapi=n"},
                                           {L"TESSARINE_FAKE_DWM_LOG", dwm_log.native()}});
    auto process = Process::start(tessarine_exe(), {}, environment);
    ASSERT_TRUE(process);

    std::optional<StandInRun> edge = first_edge_record(sandbox);
    ASSERT_TRUE(edge);
    ASSERT_FALSE(edge->args.empty());
    EXPECT_EQ(edge->args.back(), theme.edge_theme_argument);

    for (auto until = Clock::now() + 8s; read_lines(dwm_log).size() < 4 && Clock::now() < until;) {
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(300ms);  // time for any further call to show
    std::vector<std::string> calls;
    for (const std::string& line : read_lines(dwm_log)) {
        // "<hwnd> <title> <attribute> <size> <value>": the last three fields.
        std::size_t value = line.rfind(' ');
        std::size_t size = line.rfind(' ', value - 1);
        std::size_t attribute = line.rfind(' ', size - 1);
        calls.push_back(line.substr(attribute + 1));
    }
    EXPECT_EQ(calls, theme.caption);

    const std::optional<PageAddress> page = app_address(edge->args);
    ASSERT_TRUE(page) << testing::PrintToString(*edge);
    talk(*page, request("POST", "/api/setup/close?explicit=1"));
    EXPECT_EQ(process->wait(10s), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    AppsTheme, WindowTheme,
    testing::Values(
        // Dark mode on, the caption in the dark page's background (23, 21, 18) and text colour
        // (242, 238, 232).
        Theme{"dark", 0, "--force-dark-mode",
              {"19 4 01000000", "20 4 01000000", "35 4 17151200", "36 4 f2eee800"}},
        Theme{"light", 1, "--force-light-mode",
              {"19 4 00000000", "20 4 00000000", "35 4 f4f4f600", "36 4 11111300"}},
        Theme{"unset", std::nullopt, "--force-light-mode",
              {"19 4 00000000", "20 4 00000000", "35 4 f4f4f600", "36 4 11111300"}}),
    [](const testing::TestParamInfo<Theme>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessarine::test

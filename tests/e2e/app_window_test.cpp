// The setup session started as a user starts it, without a port file: the Edge stand-in records
// how it was started, the profile folder is seeded, the watcher gives the stand-in's window its
// caption colours, and with nobody connecting the session ends by itself.

#include <gtest/gtest.h>

#include <charconv>
#include <thread>

#include "host/windows.h"
#include "support/harness.h"
#include "support/stand_in_log.h"

// clang-format off
#include <tlhelp32.h>  // After windows.h, which it needs.
// clang-format on

namespace tessarine::test {
namespace {

using Clock = std::chrono::steady_clock;

// Written byte for byte into Default\Preferences of a new profile.
constexpr std::string_view kPreferences =
    R"({"browser":{"has_seen_welcome_page":true,"show_home_button":false},"signin":{"allowed":false,)"
    R"("allowed_on_next_startup":false},"sync":{"suppress_start":true},"edge":{"first_run_completed":)"
    R"(true,"show_hub_apps_tower":false},"distribution":{"skip_first_run_ui":true,)"
    R"("do_not_create_desktop_shortcut":true}})";

// The page in the first argument, "--app=http://127.0.0.1:PORT/?key=KEY", or none (port 0).
PageAddress app_page(const StandInRun& edge) {
    constexpr std::string_view prefix = "--app=";
    if (edge.args.empty() || !edge.args[0].starts_with(prefix)) return {};
    return parse_page_address(std::string_view(edge.args[0]).substr(prefix.size()))
        .value_or(PageAddress{});
}

std::vector<std::string> expected_edge_arguments(const PageAddress& page, const fs::path& temp) {
    return {
        "--app=http://127.0.0.1:" + std::to_string(page.port) + "/?key=" + page.key,
        "--new-window",
        "--window-size=560,640",
        "--user-data-dir=" + narrow(temp.native()) + "\\TessarineSetupProfile",
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-sync",
        "--no-service-autorun",
        "--disable-component-update",
        "--disable-background-networking",
        "--disable-features=Translate,msImplicitSignin,msEdgeAccountConsistency,"
        "msSignInConsistency,msEdgeFirstRunExperience,msUndersideButton",
        "--disable-extensions",
        "--force-light-mode",
    };
}

// The Edge stand-in's records once there are `count` of them.
std::vector<StandInRun> wait_for_edge_records(const Sandbox& sandbox, std::size_t count,
                                              std::chrono::milliseconds timeout = 20s) {
    auto until = Clock::now() + timeout;
    std::vector<StandInRun> runs;
    do {
        runs = read_stand_in_log(sandbox.edge_log()).value_or(std::vector<StandInRun>{});
        if (runs.size() >= count) break;
        std::this_thread::sleep_for(20ms);
    } while (Clock::now() < until);
    return runs;
}

Environment with(Environment base, const Environment& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

std::optional<std::uint32_t> parent_process_id(std::uint32_t id) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<std::uint32_t> parent;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == id) parent = entry.th32ParentProcessID;
    }
    CloseHandle(snapshot);
    return parent;
}

TEST(AppWindow, FirstRunSeedsTheProfileAndTheSessionEndsByItselfWhenNobodyConnects) {
    Sandbox sandbox("app-window-first-run");
    const fs::path temp = sandbox.root / "temp with spaces";
    fs::create_directories(temp);
    const fs::path profile = temp / "TessarineSetupProfile";

    auto process = Process::start(
        tessarine_exe(), {},
        with(sandbox.environment(), {{L"TEMP", temp.native()}, {L"TMP", temp.native()}}));
    ASSERT_TRUE(process);
    // The profile is seeded right before Edge starts and the session takes its start instant.
    std::optional<Clock::time_point> seeded = wait_until_exists(profile / "First Run", 15s);
    ASSERT_TRUE(seeded);

    std::vector<StandInRun> edge = wait_for_edge_records(sandbox, 1);
    ASSERT_EQ(edge.size(), 1u) << "Edge was started once";
    EXPECT_EQ(edge[0].args, expected_edge_arguments(app_page(edge[0]), temp));
    EXPECT_NE(app_page(edge[0]).port, 0) << edge[0].raw;
    EXPECT_NE(edge[0].raw.find(" \"--user-data-dir=" + narrow(profile.native()) + "\" "),
              std::string::npos)
        << "a profile path with spaces is one quoted argument: " << edge[0].raw;

    // The seed files are in place before Edge starts.
    EXPECT_EQ(read_file(profile / "First Run"), "");
    EXPECT_EQ(kPreferences.size(), 301u);
    EXPECT_EQ(read_file(profile / "Default" / "Preferences"), kPreferences);

    // Nobody connects: the idle rule ends the session a little over 20 seconds after its start.
    std::optional<std::uint32_t> status = process->wait(40s);
    const auto elapsed = Clock::now() - *seeded;
    EXPECT_EQ(status, 0u);
    EXPECT_GE(elapsed, 20s);
    EXPECT_LE(elapsed, 24s) << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed);
    EXPECT_EQ(wait_for_edge_records(sandbox, 2, 0ms).size(), 1u);
}

TEST(AppWindow, SecondRunLeavesTheSeedFilesAsTheyAre) {
    Sandbox sandbox("app-window-second-run");
    const fs::path profile = sandbox.temp / "TessarineSetupProfile";
    // What Edge left behind after its first run.
    const std::string first_run = "\x01kept";
    const std::string preferences = "{\"edge\":{\"rewritten\":true}}\r\n";
    write_file(profile / "First Run", first_run);
    write_file(profile / "Default" / "Preferences", preferences);

    auto process = Process::start(tessarine_exe(), {}, sandbox.environment());
    ASSERT_TRUE(process);
    std::vector<StandInRun> edge = wait_for_edge_records(sandbox, 1);
    ASSERT_EQ(edge.size(), 1u);
    const PageAddress page = app_page(edge[0]);
    EXPECT_EQ(edge[0].args, expected_edge_arguments(page, sandbox.temp));

    ASSERT_NE(page.port, 0) << edge[0].raw;
    EXPECT_EQ(reply_status(talk(page, request("GET", "/api/setup/close?explicit=1")).value_or("")),
              200);
    EXPECT_EQ(process->wait(10s), 0u) << "the session listens on the port it gave Edge";
    EXPECT_EQ(read_file(profile / "First Run"), first_run);
    EXPECT_EQ(read_file(profile / "Default" / "Preferences"), preferences);
}

TEST(AppWindow, WatcherGivesTheEdgeWindowItsCaptionColours) {
    Sandbox sandbox("app-window-watcher");
    const fs::path dwm_log = sandbox.root / "dwm.log";
    const auto started = Clock::now();
    auto process = Process::start(
        tessarine_exe(), {},
        with(sandbox.environment(), {{L"TESSARINE_FAKE_EDGE_WINDOW_TITLE", L"Install Tessarine"},
                                     {L"TESSARINE_FAKE_EDGE_WINDOW_MS", L"4000"},
                                     {L"WINEDLLOVERRIDES", L"dwmapi=n"},
                                     {L"TESSARINE_FAKE_DWM_LOG", dwm_log.native()}}));
    ASSERT_TRUE(process);

    // The watcher looks for about three seconds after Edge was started.
    while (read_lines(dwm_log).size() < 4 && Clock::now() - started < 8s) {
        std::this_thread::sleep_for(20ms);
    }
    const auto treated = Clock::now() - started;
    std::this_thread::sleep_for(500ms);  // time for any further call to show
    std::vector<std::string> calls = read_lines(dwm_log);
    ASSERT_FALSE(calls.empty()) << "no window was treated";
    EXPECT_LE(treated, 5s) << std::chrono::duration_cast<std::chrono::milliseconds>(treated);

    const std::string window = calls[0].substr(0, calls[0].find(' '));
    const std::vector<std::string> expected = {
        window + " Install Tessarine 19 4 00000000",
        window + " Install Tessarine 20 4 00000000",
        window + " Install Tessarine 35 4 f4f4f600",
        window + " Install Tessarine 36 4 11111300",
    };
    EXPECT_EQ(calls, expected);

    // The treated window is the one the session's own Edge opened, not a window of the same title
    // that another test has open.
    HWND handle = reinterpret_cast<HWND>(std::stoull(window, nullptr, 16));
    DWORD owner = 0;
    GetWindowThreadProcessId(handle, &owner);
    EXPECT_EQ(parent_process_id(owner), process->id());

    std::vector<StandInRun> edge = wait_for_edge_records(sandbox, 1);
    ASSERT_EQ(edge.size(), 1u);
    talk(app_page(edge[0]), request("GET", "/api/setup/close?explicit=1"));
    EXPECT_EQ(process->wait(10s), 0u);
}

}  // namespace
}  // namespace tessarine::test

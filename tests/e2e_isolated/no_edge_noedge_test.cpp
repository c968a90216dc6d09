// The sessions on a machine without Edge. This program runs in a Wine prefix of its own that has
// no Edge at either fixed path nor on the search path. The page then opens in the default browser:
// whatever the prefix names as the open command of the http scheme, which each test sets.

#include <gtest/gtest.h>

#include <charconv>

#include "host/windows.h"
#include "support/harness.h"
#include "support/stand_in_log.h"
#include "support/test_window.h"
#include "support/uninstall_fixture.h"

namespace tessarine::test {
namespace {

using Clock = std::chrono::steady_clock;

// A topmost window titled like the product's: a watcher started by the session would treat it.
TestWindow decoy_window() { return TestWindow(L"Tessarine", WS_EX_TOPMOST); }

// Wine takes the command for an http address from the machine's classes.
void set_http_open_command(const std::wstring& command) {
    wchar_t folder[MAX_PATH];
    UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    auto reg = Process::start(fs::path(std::wstring(folder, n)) / L"reg.exe",
                              {L"add", L"HKLM\\Software\\Classes\\http\\shell\\open\\command",
                               L"/ve", L"/d", command, L"/f"},
                              {});
    ASSERT_TRUE(reg);
    ASSERT_EQ(reg->wait(30s), 0u);
}

constexpr std::string_view kFixedJson =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: "
    "close\r\n\r\n{}";
constexpr std::string_view kFixedClose =
    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";

TEST(NoEdge, BothPagesOpenInTheDefaultBrowserAndTheSessionServesThere) {
    struct Case {
        const char* name;
        std::vector<std::wstring> arguments;
        std::string api;  // the session's route prefix
    };
    const Case cases[] = {
        {"setup", {}, "/api/setup/"},
        {"uninstall", {L"--uninstall"}, "/api/uninstall/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox(std::string("no-edge-browser-") + c.name);
        const fs::path browser_log = sandbox.root / "browser.log";
        const fs::path dwm_log = sandbox.root / "dwm.log";
        ASSERT_NO_FATAL_FAILURE(set_http_open_command(
            L"\"" + (build_dir() / "fake_browser.exe").native() + L"\" \"%1\""));
        // The uninstall page deletes the program that showed it once it has uninstalled; this
        // one is closed before, but runs from a copy all the same.
        const fs::path program = sandbox.root / "app" / "Tessarine.exe";
        copy_program(program);

        TestWindow decoy = decoy_window();
        ASSERT_NE(decoy.window(), nullptr);
        Environment environment = sandbox.environment();
        environment.push_back({L"TESSARINE_FAKE_BROWSER_LOG", browser_log.native()});
        environment.push_back({L"WINEDLLOVERRIDES", L"dwmapi=n"});
        environment.push_back({L"TESSARINE_FAKE_DWM_LOG", dwm_log.native()});
        auto process = Process::start(program, c.arguments, environment);
        ASSERT_TRUE(process);

        ASSERT_TRUE(wait_until_exists(browser_log, 20s)) << "the default browser was not started";
        std::vector<StandInRun> runs;
        ASSERT_TRUE(eventually(
            [&] {
                runs = read_stand_in_log(browser_log).value_or(std::vector<StandInRun>{});
                return !runs.empty();
            },
            5s));
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_EQ(runs[0].args.size(), 1u) << runs[0].raw;
        const PageAddress port = parse_page_address(runs[0].args[0]).value_or(PageAddress{});
        ASSERT_NE(port.port, 0) << runs[0].raw;

        // The session serves the browser as it would serve Edge: the page, the heartbeat, the
        // close. The first 3 s of the setup session ignore a bare close, not the explicit one.
        std::string page = talk(port, request("GET", "/")).value_or("");
        EXPECT_EQ(reply_status(page), 200);
        EXPECT_NE(page.find("Tessarine</title>"), std::string::npos);
        EXPECT_EQ(talk(port, request("GET", c.api + "heartbeat")), kFixedJson);

        // A second start finds the page open and shows it again: the session's address, from the
        // port that it announced, opened in the default browser (a browser tab has no window to
        // bring to the front).
        auto second = Process::start(program, c.arguments, environment);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->wait(8s), 0u);
        ASSERT_TRUE(eventually(
            [&] {
                runs = read_stand_in_log(browser_log).value_or(std::vector<StandInRun>{});
                return runs.size() == 2;
            },
            5s));
        EXPECT_EQ(runs[1].args, runs[0].args);
        EXPECT_EQ(talk(port, request("GET", c.api + "heartbeat")), kFixedJson);
        EXPECT_EQ(talk(port, request("POST", c.api + "close?explicit=1")), kFixedClose);
        EXPECT_EQ(process->wait(10s), 0u);

        EXPECT_FALSE(fs::exists(sandbox.edge_log())) << read_file(sandbox.edge_log()).value_or("");
        EXPECT_FALSE(fs::exists(dwm_log)) << "a watcher ran: " << read_file(dwm_log).value_or("");
        EXPECT_EQ(read_stand_in_log(browser_log).value_or(std::vector<StandInRun>{}).size(), 2u);
    }
}

TEST(NoEdge, WithoutADefaultBrowserEitherNothingIsStartedAndTheSessionEndsByItself) {
    Sandbox sandbox("no-edge");
    // An open command whose program is not there: the default browser cannot be started.
    ASSERT_NO_FATAL_FAILURE(set_http_open_command(
        L"\"" + (sandbox.root / "no-browser" / "browser.exe").native() + L"\" \"%1\""));
    ASSERT_FALSE(fs::exists(R"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)"));
    ASSERT_FALSE(fs::exists(R"(C:\Program Files\Microsoft\Edge\Application\msedge.exe)"));

    // An msedge.exe beside the program and another in its working folder: the bare name is never
    // looked for in either. Both are the Edge stand-in, which would log its start.
    const fs::path app = sandbox.root / "app";
    const fs::path working = sandbox.root / "working";
    fs::create_directories(app);
    fs::create_directories(working);
    fs::copy_file(tessarine_exe(), app / "Tessarine.exe");
    fs::copy_file(build_dir() / "fake_msedge.exe", app / "msedge.exe");
    fs::copy_file(build_dir() / "fake_msedge.exe", working / "msedge.exe");

    TestWindow decoy = decoy_window();
    ASSERT_NE(decoy.window(), nullptr);
    const fs::path dwm_log = sandbox.root / "dwm.log";
    Environment environment = sandbox.environment();
    environment.push_back({L"WINEDLLOVERRIDES", L"dwmapi=n"});
    environment.push_back({L"TESSARINE_FAKE_DWM_LOG", dwm_log.native()});

    // run_with_env gives the session its working folder and exits with the session's status.
    auto process = Process::start(
        build_dir() / "run_with_env.exe",
        {L"--cwd", working.native(), L"--", (app / "Tessarine.exe").native()}, environment);
    ASSERT_TRUE(process);
    // The profile is seeded before Edge is looked for, right before the session's start instant.
    std::optional<Clock::time_point> seeded =
        wait_until_exists(sandbox.temp / "TessarineSetupProfile" / "First Run", 15s);
    ASSERT_TRUE(seeded);
    std::optional<std::uint32_t> status = process->wait(40s);
    const auto elapsed = Clock::now() - *seeded;

    EXPECT_EQ(status, 0u);
    EXPECT_GE(elapsed, 20s);
    EXPECT_LE(elapsed, 24s) << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed);
    EXPECT_FALSE(fs::exists(sandbox.edge_log())) << read_file(sandbox.edge_log()).value_or("");
    EXPECT_FALSE(fs::exists(dwm_log)) << "a watcher ran: " << read_file(dwm_log).value_or("");
    EXPECT_EQ(read_file(sandbox.temp / "TessarineSetupProfile" / "First Run"), "");
}

}  // namespace
}  // namespace tessarine::test

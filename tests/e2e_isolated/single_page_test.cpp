// One page per user at a time: a second start while a page is open raises that page's window and
// ends, and starts neither Edge nor a server. This program has a Wine prefix of its own, so that
// the product's windows on its desktop are only those its tests open.

#include <gtest/gtest.h>

#include <thread>

#include "host/windows.h"
#include "support/harness.h"
#include "support/stand_in_log.h"
#include "support/test_window.h"
#include "support/uninstall_fixture.h"

namespace tessarine::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kFixedJson =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: "
    "close\r\n\r\n{}";

Environment with(Environment base, const Environment& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

std::size_t edge_starts(const Sandbox& sandbox) {
    return read_stand_in_log(sandbox.edge_log()).value_or(std::vector<StandInRun>{}).size();
}

// The Edge stand-in's window with this title, once it shows.
HWND wait_for_window(const std::wstring& title, std::chrono::milliseconds timeout) {
    HWND found = nullptr;
    eventually(
        [&] {
            found = FindWindowW(L"TessarineFakeEdgeWindow", title.c_str());
            return found != nullptr && IsWindowVisible(found);
        },
        timeout);
    return found;
}

// An open page: a session started as the user starts it, from a copy of the program, whose Edge
// (the stand-in) shows a window with `title` when one is given.
struct OpenPage {
    Process process;
    PageAddress port;  // the page's port and key
};

std::optional<OpenPage> open_page(const Sandbox& sandbox, const fs::path& program,
                                  const std::vector<std::wstring>& arguments,
                                  const std::wstring& title = {}) {
    Environment environment = sandbox.environment();
    if (!title.empty()) {
        environment = with(environment, {{L"TESSARINE_FAKE_EDGE_WINDOW_TITLE", title},
                                         {L"TESSARINE_FAKE_EDGE_WINDOW_MS", L"30000"}});
    }
    auto process = Process::start(program, arguments, environment);
    if (!process) return std::nullopt;
    auto edge = wait_for_edge_start(sandbox.edge_log(), 20s);
    if (!edge) return std::nullopt;
    auto port = app_address(*edge);
    if (!port) return std::nullopt;
    return OpenPage{std::move(*process), *port};
}

TEST(SinglePage, SecondStartRaisesTheOpenPageAndEnds) {
    struct Case {
        const char* name;
        std::vector<std::wstring> arguments;  // the same for both starts
        std::wstring title;                   // of the first page's window; none when empty
        std::string api;
    };
    const Case cases[] = {
        {"setup", {}, L"Install Tessarine", "/api/setup/"},
        {"uninstall", {L"--uninstall"}, L"Uninstall Tessarine", "/api/uninstall/"},
        // Edge has not shown the first window yet: the second start looks for a while and ends.
        {"setup-no-window-yet", {}, L"", "/api/setup/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox(std::string("single-page-") + c.name);
        const fs::path program = sandbox.root / "app" / "Tessarine.exe";
        copy_program(program);
        auto first = open_page(sandbox, program, c.arguments, c.title);
        ASSERT_TRUE(first);
        HWND page_window = nullptr;
        if (!c.title.empty()) {
            page_window = wait_for_window(c.title, 10s);
            ASSERT_NE(page_window, nullptr);
        }
        // Another window takes the foreground, so that a raise of the page's window shows.
        TestWindow other(L"Someone else's window", 0, /*take_foreground=*/true);
        ASSERT_TRUE(eventually([&] { return GetForegroundWindow() == other.window(); }, 5s));

        const auto started = Clock::now();
        auto second = Process::start(program, c.arguments, sandbox.environment());
        ASSERT_TRUE(second);
        EXPECT_EQ(second->wait(10s), 0u);
        const auto took = Clock::now() - started;
        EXPECT_LE(took, 6s) << std::chrono::duration_cast<std::chrono::milliseconds>(took);
        if (page_window != nullptr) {
            EXPECT_EQ(GetForegroundWindow(), page_window) << "the open page's window was raised";
        }

        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(edge_starts(sandbox), 1u) << "the second start opened no window";
        EXPECT_TRUE(first->process.running());
        EXPECT_EQ(talk(first->port, request("GET", c.api + "heartbeat")), kFixedJson);
        talk(first->port, request("POST", c.api + "close?explicit=1"));
        EXPECT_EQ(first->process.wait(10s), 0u);
    }
}

TEST(SinglePage, TwoProfilesRunTheirPagesSideBySide) {
    Sandbox ann("single-page-ann");
    Sandbox bob("single-page-bob");
    auto ann_page = open_page(ann, tessarine_exe(), {});
    ASSERT_TRUE(ann_page);
    auto bob_page = open_page(bob, tessarine_exe(), {L"--uninstall"});
    ASSERT_TRUE(bob_page);
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(ann_page->process.running());
    EXPECT_TRUE(bob_page->process.running());
    EXPECT_EQ(talk(ann_page->port, request("GET", "/api/setup/heartbeat")), kFixedJson);
    EXPECT_EQ(talk(bob_page->port, request("GET", "/api/uninstall/heartbeat")), kFixedJson);
    talk(ann_page->port, request("POST", "/api/setup/close?explicit=1"));
    talk(bob_page->port, request("POST", "/api/uninstall/close?explicit=1"));
    EXPECT_EQ(ann_page->process.wait(10s), 0u);
    EXPECT_EQ(bob_page->process.wait(10s), 0u);
}

TEST(SinglePage, PortFileSessionsAndTheSilentUninstallTakeNoLock) {
    Sandbox sandbox("single-page-no-lock");
    auto page = open_page(sandbox, tessarine_exe(), {});
    ASSERT_TRUE(page);

    auto scripted = SetupSession::start(sandbox);
    ASSERT_TRUE(scripted) << "a session for a port file serves beside the open page";
    EXPECT_EQ(scripted->send(request("GET", "/api/setup/heartbeat")), kFixedJson);
    scripted->close();
    EXPECT_FALSE(scripted->process.running());

    const fs::path copy = sandbox.root / "silent" / "Tessarine.exe";
    copy_program(copy);
    auto silent = Process::start(copy, {L"--uninstall", L"--keep-boards"}, sandbox.environment());
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->wait(60s), 0u);
    EXPECT_TRUE(eventually([&] { return !fs::exists(copy); }, 15s)) << "the silent course ran";

    EXPECT_EQ(edge_starts(sandbox), 1u);
    EXPECT_EQ(talk(page->port, request("GET", "/api/setup/heartbeat")), kFixedJson);
    talk(page->port, request("POST", "/api/setup/close?explicit=1"));
    EXPECT_EQ(page->process.wait(10s), 0u);
}

TEST(SinglePage, InstalledCopyLaunchedAfterSetupOpensItsOwnPage) {
    Sandbox sandbox("single-page-launch");
    const fs::path program = sandbox.root / "downloads" / "TessarineSetup.exe";
    copy_program(program);
    auto page = open_page(sandbox, program, {});
    ASSERT_TRUE(page);

    const std::string reply =
        talk(page->port,
             request("POST", "/api/setup/install",
                     R"({"desktop":false,"startMenu":false,"launch":true,"startFresh":false})"))
            .value_or("");
    EXPECT_EQ(reply_status(reply), 200) << reply;
    // The session that installed is still open (its page closes itself a moment later), and the
    // copy it started shows a page of its own all the same.
    std::vector<StandInRun> starts;
    EXPECT_TRUE(eventually(
        [&] {
            starts = read_stand_in_log(sandbox.edge_log()).value_or(std::vector<StandInRun>{});
            return starts.size() >= 2;
        },
        20s));
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_TRUE(page->process.running());
    auto launched_port = app_address(starts[1].args);
    ASSERT_TRUE(launched_port) << starts[1].raw;
    EXPECT_EQ(talk(*launched_port, request("GET", "/api/setup/heartbeat")), kFixedJson);
    talk(*launched_port, request("POST", "/api/setup/close?explicit=1"));
    talk(page->port, request("POST", "/api/setup/close?explicit=1"));
    EXPECT_EQ(page->process.wait(10s), 0u);
    EXPECT_TRUE(eventually(
        [&] { return !talk(*launched_port, request("GET", "/api/setup/heartbeat")); }, 10s))
        << "the launched copy ended";
}

}  // namespace
}  // namespace tessarine::test

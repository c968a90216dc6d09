// The setup session on a machine without Edge. This program runs in a Wine prefix of its own that
// has no Edge at either fixed path nor on the search path.

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "host/windows.h"
#include "support/harness.h"

namespace tessarine::test {
namespace {

using Clock = std::chrono::steady_clock;

// A visible top-level window titled like the product's, owned by a thread with its own message
// loop: a watcher started by the session would treat it.
class DecoyWindow {
public:
    DecoyWindow() {
        thread_ = std::thread([this] {
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // makes the thread's queue
            WNDCLASSW window_class{};
            window_class.lpfnWndProc = DefWindowProcW;
            window_class.hInstance = GetModuleHandleW(nullptr);
            window_class.lpszClassName = L"TessarineDecoyWindow";
            RegisterClassW(&window_class);
            // A pop-up, since Wine waits for a window manager when a captioned window goes.
            HWND window = CreateWindowExW(WS_EX_TOPMOST, window_class.lpszClassName, L"Tessarine",
                                          WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                          window_class.hInstance, nullptr);
            thread_id_ = GetCurrentThreadId();
            created_.set_value(window != nullptr);
            while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
            DestroyWindow(window);
        });
        ok_ = created_.get_future().get();
    }
    ~DecoyWindow() {
        PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
        thread_.join();
    }
    bool ok() const { return ok_; }

private:
    std::promise<bool> created_;
    std::thread thread_;
    DWORD thread_id_ = 0;
    bool ok_ = false;
};

TEST(NoEdge, NothingIsStartedAndTheSessionEndsByItself) {
    Sandbox sandbox("no-edge");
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

    DecoyWindow decoy;
    ASSERT_TRUE(decoy.ok());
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

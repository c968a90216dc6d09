// One try of the window watcher against real top-level windows with chosen titles, visibility and
// Z order, the caption a contrast theme leaves to the system, and the watcher following a change
// of the apps' theme. Which window got which caption treatment is read from the log of the test
// dwmapi.dll in the system folder. Wine loads that copy only into a process started with
// WINEDLLOVERRIDES=dwmapi=n, so the test starts this program again with that variable and does
// the work in the child.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/text.h"
#include "host/system.h"
#include "host/windows.h"
#include "page/app_window.h"
#include "page/window_title.h"
#include "support/fs_path.h"

namespace tessarine {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr wchar_t kChildVariable[] = L"TESSARINE_WATCHER_TEST_CHILD";
constexpr wchar_t kDwmLogVariable[] = L"TESSARINE_FAKE_DWM_LOG";

struct WindowSpec {
    std::wstring title;
    bool visible = true;
};

// The windows of one case, made and owned by a thread with its own message loop: the watcher
// reads their titles with GetWindowTextW, which for a window of this process is a message to the
// owning thread. All of them are topmost, so that they lie above any window another program has
// open on the same desktop, in the order given (the first on top).
class WindowStack {
public:
    explicit WindowStack(std::vector<WindowSpec> specs) : specs_(std::move(specs)) {
        thread_ = std::thread([this] { run(); });
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return done_creating_; });
    }
    ~WindowStack() {
        PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
        thread_.join();
    }
    WindowStack(const WindowStack&) = delete;
    WindowStack& operator=(const WindowStack&) = delete;

    const std::vector<HWND>& windows() const { return windows_; }

    // Our windows in the order EnumWindows presents them.
    std::vector<HWND> enumerated_order() const {
        struct Walk {
            const std::vector<HWND>* ours;
            std::vector<HWND> seen;
        } walk{&windows_, {}};
        EnumWindows(
            [](HWND window, LPARAM context) -> BOOL {
                auto* w = reinterpret_cast<Walk*>(context);
                if (std::find(w->ours->begin(), w->ours->end(), window) != w->ours->end()) {
                    w->seen.push_back(window);
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&walk));
        return walk.seen;
    }

private:
    void run() {
        thread_id_ = GetCurrentThreadId();
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // makes the thread's queue
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"TessarineWatcherTestWindow";
        RegisterClassW(&window_class);  // fails harmlessly when an earlier case registered it
        windows_.resize(specs_.size());
        // Bottom first: each window is then put on top of the topmost band. Pop-up windows
        // without a caption, because Wine waits about two seconds for a window manager on the
        // destruction of a captioned window, and the test display has none.
        for (std::size_t i = specs_.size(); i-- > 0;) {
            HWND window =
                CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, window_class.lpszClassName,
                                specs_[i].title.c_str(), WS_POPUP, 40, 40, 200, 120, nullptr,
                                nullptr, window_class.hInstance, nullptr);
            SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE |
                             (specs_[i].visible ? SWP_SHOWWINDOW : 0));
            windows_[i] = window;
        }
        {
            std::lock_guard lock(mutex_);
            done_creating_ = true;
        }
        ready_.notify_all();
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        for (HWND window : windows_) DestroyWindow(window);
    }

    std::vector<WindowSpec> specs_;
    std::vector<HWND> windows_;
    std::thread thread_;
    DWORD thread_id_ = 0;
    std::mutex mutex_;
    std::condition_variable ready_;
    bool done_creating_ = false;
};

// One DwmSetWindowAttribute call as the test dwmapi logged it:
// "<hwnd> <title> <attribute> <size> <value hex>"; the title may hold spaces.
struct DwmCall {
    std::string window;
    std::string title;
    std::string attribute;
    std::string size;
    std::string value;
    bool operator==(const DwmCall&) const = default;
};

void PrintTo(const DwmCall& call, std::ostream* out) {
    *out << call.window << " '" << call.title << "' " << call.attribute << " " << call.size << " "
         << call.value;
}

std::vector<DwmCall> read_dwm_log(const fs::path& file) {
    std::vector<DwmCall> calls;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        DwmCall call;
        std::size_t first = line.find(' ');
        std::size_t value = line.rfind(' ');
        std::size_t size = line.rfind(' ', value - 1);
        std::size_t attribute = line.rfind(' ', size - 1);
        if (first == std::string::npos || attribute == std::string::npos || attribute < first) {
            call.title = "unreadable line: " + line;
        } else {
            call.window = line.substr(0, first);
            call.title = line.substr(first + 1, attribute - first - 1);
            call.attribute = line.substr(attribute + 1, size - attribute - 1);
            call.size = line.substr(size + 1, value - size - 1);
            call.value = line.substr(value + 1);
        }
        calls.push_back(call);
    }
    return calls;
}

std::string handle_text(HWND window) {
    std::ostringstream out;
    out << "0x" << std::hex << reinterpret_cast<std::uintptr_t>(window);
    return out.str();
}

// The calls of the caption treatment, in order, for one window: the light look's colours, or with
// `system` both colours given back to the system (DWMWA_COLOR_DEFAULT).
std::vector<DwmCall> caption_treatment(HWND window, const std::wstring& title,
                                       bool system = false) {
    std::string w = handle_text(window), t = utf8_from_wide(title);
    return {{w, t, "19", "4", "00000000"},
            {w, t, "20", "4", "00000000"},
            {w, t, "35", "4", system ? "ffffffff" : "f4f4f600"},
            {w, t, "36", "4", system ? "ffffffff" : "11111300"}};
}

struct Case {
    const char* what;
    std::vector<WindowSpec> windows;  // top of the Z order first
    std::size_t treated;              // index of the window that gets the treatment
};

const std::wstring kLongTitle = std::wstring(600, L'a') + L" Tessarine";

const Case kCases[] = {
    {"the topmost visible match, below a hidden match and titles that do not match",
     {{L"Tessarine", false},
      {L"main - Tessarine - Visual Studio Code"},
      {L"Tessarine - Antigravity"},
      {L"notes.md - Tessarine - VS Code"},
      {L"tessarine Notes"},
      {L"Board -Tessarine"},
      {kLongTitle},  // cut to 511 units before the test, so it no longer ends with the name
      {L""},
      {L"Board - Tessarine"},
      {L"Tessarine"},
      {L"127.0.0.1:4567/"}},
     8},
    {"a page address on top, before the page's title has loaded",
     {{L"http://127.0.0.1:4567/"}, {L"Install Tessarine"}},
     0},
    {"the bare name in any letter case",
     {{L"Tessarine Notes", false}, {L"tESSARINE"}, {L"Install Tessarine"}},
     1},
    {"a title read as UTF-16 and tested as UTF-8",
     {{L"Notes \u2014 tessarine"}, {L"Plan \u2014 Tessarine"}, {L"Tessarine"}},
     1},
};

void check_cases_in_this_process(const fs::path& log) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove(log, ignored);
        WindowStack stack(c.windows);
        ASSERT_EQ(stack.enumerated_order(), stack.windows())
            << "the windows do not lie in the Z order the case needs";

        EXPECT_TRUE(theme_first_app_window());
        const HWND expected = stack.windows()[c.treated];
        EXPECT_EQ(read_dwm_log(log), caption_treatment(expected, c.windows[c.treated].title));
    }

    // With a contrast theme on, the caption is the system's again (Wine has no contrast theme to
    // turn on, so the look is given here as the watcher would pick it).
    std::error_code ignored;
    fs::remove(log, ignored);
    WindowStack stack({{L"Install Tessarine"}});
    EXPECT_TRUE(theme_first_app_window(host::caption_look(true, host::AppTheme::dark)));
    EXPECT_EQ(read_dwm_log(log), caption_treatment(stack.windows()[0], L"Install Tessarine", true));

    // The watcher treats the window, and again when Windows says that the apps' theme changed.
    fs::remove(log, ignored);
    const auto calls_within = [&](std::size_t count) {
        for (auto until = std::chrono::steady_clock::now() + 10s;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms)) {
            if (read_dwm_log(log).size() >= count) return true;
        }
        return false;
    };
    ASSERT_TRUE(host::start_window_watcher(is_app_window_title));
    ASSERT_TRUE(calls_within(4));
    // The watcher's own window, which hears of the change, comes a moment after the treatment:
    // Windows' broadcast is sent until one arrives.
    bool heard = false;
    for (auto until = std::chrono::steady_clock::now() + 10s;
         !heard && std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(100ms)) {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                            reinterpret_cast<LPARAM>(L"ImmersiveColorSet"), SMTO_ABORTIFHUNG, 2000,
                            &result);
        heard = read_dwm_log(log).size() >= 8;
    }
    ASSERT_TRUE(heard) << "the caption was not given its look again";
    const std::vector<DwmCall> once = caption_treatment(stack.windows()[0], L"Install Tessarine");
    const std::vector<DwmCall> calls = read_dwm_log(log);
    ASSERT_EQ(calls.size() % once.size(), 0u);
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], once[i % once.size()]);
}

// Starts this program again with the variables set, its output going to `output`, and waits up
// to `limit` for its exit status. The output is a file rather than a pipe: a process that Wine
// starts on the child's behalf (the desktop process, when none runs yet) inherits the child's
// standard handles and would keep a pipe open after the child has gone.
std::optional<std::uint32_t> run_child(
    const fs::path& program, const std::wstring& argument,
    const std::vector<std::pair<std::wstring, std::wstring>>& variables, const fs::path& output,
    std::chrono::milliseconds limit) {
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved;
    for (const auto& [name, value] : variables) {
        saved.emplace_back(name, host::environment_variable(name));
        SetEnvironmentVariableW(name.c_str(), value.c_str());
    }
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE file = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = file;
    startup.hStdError = file;
    std::wstring command_line = L"\"" + program.native() + L"\" " + argument;
    PROCESS_INFORMATION process{};
    BOOL started = file != INVALID_HANDLE_VALUE &&
                   CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                  CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    for (const auto& [name, value] : saved) {
        SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
    }
    if (!started) return std::nullopt;
    CloseHandle(process.hThread);
    std::optional<std::uint32_t> status;
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        status = code;
    } else {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hProcess);
    return status;
}

TEST(WindowWatcherWin, LeavesTheCaptionToAContrastThemeAndFollowsTheAppsTheme) {
    using host::AppTheme, host::CaptionLook, host::caption_look;
    EXPECT_EQ(caption_look(true, AppTheme::light), CaptionLook::system);
    EXPECT_EQ(caption_look(true, AppTheme::dark), CaptionLook::system);
    EXPECT_EQ(caption_look(false, AppTheme::light), CaptionLook::light);
    EXPECT_EQ(caption_look(false, AppTheme::dark), CaptionLook::dark);

    const struct {
        std::uintptr_t action;
        std::wstring_view area;
        bool changes;
    } changes[] = {
        {0, L"ImmersiveColorSet", true},         {SPI_SETHIGHCONTRAST, L"", true},
        {SPI_SETHIGHCONTRAST, L"Windows", true}, {0, L"Policy", false},
        {SPI_SETDESKWALLPAPER, L"", false},      {0, L"", false},
    };
    for (const auto& change : changes) {
        EXPECT_EQ(host::changes_caption(change.action, change.area), change.changes)
            << change.action << " " << utf8_from_wide(change.area);
    }
}

TEST(WindowWatcherWin, TreatsTheTopmostVisibleMatchAndStopsThere) {
    if (host::environment_variable(kChildVariable)) {
        std::optional<std::wstring> log = host::environment_variable(kDwmLogVariable);
        ASSERT_TRUE(log && !log->empty());
        check_cases_in_this_process(*log);
        return;
    }

    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    const fs::path log =
        test::to_fs(host::temp_directory()) / (L"tessarine-watcher-dwm-" + id + L".log");
    const fs::path output =
        test::to_fs(host::temp_directory()) / (L"tessarine-watcher-output-" + id + L".txt");
    host::Result<Path> self = host::running_program_path();
    ASSERT_TRUE(self);
    std::optional<std::uint32_t> status =
        run_child(test::to_fs(*self),
                  L"--gtest_filter=WindowWatcherWin.TreatsTheTopmostVisibleMatchAndStopsThere",
                  {{L"WINEDLLOVERRIDES", L"dwmapi=n"},
                   {kDwmLogVariable, log.native()},
                   {kChildVariable, L"1"}},
                  output, 60s);
    std::ifstream in(output, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    EXPECT_EQ(status, 0u) << text;
    std::error_code ignored;
    fs::remove(log, ignored);
    fs::remove(output, ignored);
}

}  // namespace
}  // namespace tessarine

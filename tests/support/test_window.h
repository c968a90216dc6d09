// A visible window of the test's own for the tests that watch which window is where: made and
// owned by a thread with its own message loop, so that the messages other programs send it are
// answered, and a pop-up, since Wine waits for a window manager when a captioned window goes.
#pragma once

#include <future>
#include <string>
#include <thread>

#include "host/windows.h"

namespace tessarine::test {

class TestWindow {
public:
    // `ex_style` as CreateWindowExW takes it; with `take_foreground` the window's thread makes it
    // the foreground window once it shows.
    explicit TestWindow(std::wstring title, DWORD ex_style = 0, bool take_foreground = false);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // Null when the window could not be made.
    HWND window() const { return window_; }

private:
    std::promise<HWND> created_;
    std::thread thread_;
    DWORD thread_id_ = 0;
    HWND window_ = nullptr;
};

}  // namespace tessarine::test

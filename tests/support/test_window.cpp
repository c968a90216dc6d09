#include "support/test_window.h"

namespace tessarine::test {

TestWindow::TestWindow(std::wstring title, DWORD ex_style, bool take_foreground) {
    thread_ = std::thread([this, title = std::move(title), ex_style, take_foreground] {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // makes the thread's queue
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"TessarineTestWindow";
        RegisterClassW(&window_class);  // fails harmlessly when an earlier window registered it
        HWND window = CreateWindowExW(ex_style, window_class.lpszClassName, title.c_str(),
                                      WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                      window_class.hInstance, nullptr);
        if (take_foreground) SetForegroundWindow(window);
        thread_id_ = GetCurrentThreadId();
        created_.set_value(window);
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        DestroyWindow(window);
    });
    window_ = created_.get_future().get();
}

TestWindow::~TestWindow() {
    PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
}

}  // namespace tessarine::test

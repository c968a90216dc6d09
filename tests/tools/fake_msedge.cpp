// fake_msedge: stands in for Microsoft Edge under Wine.
//
// The test prefix holds this program as
//   C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe
// so that the app window launch starts it instead of a browser. It is a GUI program (link with
// -mwindows), like the real one: it gets no console and its window shows normally.
//
// What it does, each step only when its environment variable is set, in this order:
//
// TESSARINE_FAKE_EDGE_LOG=FILE
//     Appends one JSON line to FILE:
//         {"raw":"<GetCommandLineW>","args":["<arg 1>",...]}
//     where args are the elements that CommandLineToArgvW gives after argv[0]. Text is written as
//     UTF-8; an unpaired surrogate is kept as a \uXXXX escape so that nothing is lost. The line is
//     appended in one write under a lock on the file, so starts that log at once do not mix.
//
// TESSARINE_FAKE_EDGE_CHROMIUM=UNIX_PATH
//     Starts the launcher script at UNIX_PATH (normally tests/tools/open-chromium.sh) through
//     Wine's support for running Unix programs, with four arguments: the URL from --app=, the
//     width and the height from --window-size=W,H, and the profile folder named by
//     TESSARINE_CHROMIUM_PROFILE (a Unix path; empty when unset, and the script then makes its
//     own). It does not wait. Wine execs any program that is not a PE image, a shell script with a
//     #! line included, when it is started by its DOS path (Z:\ and the path with backslashes); a
//     script that lacks its executable bit is run through /bin/sh instead.
//
// TESSARINE_FAKE_EDGE_WINDOW_TITLE=TITLE
//     Shows a visible top-level window with that title, of the size from --window-size= (default
//     400 by 300), and runs its message loop for TESSARINE_FAKE_EDGE_WINDOW_MS milliseconds
//     (default 8000) before exiting. This is the window that the window watcher should find.
//
// The exit status is always 0.
//
// Build: x86_64-w64-mingw32-g++-posix -std=c++23 -municode -mwindows -static -O2
//        fake_msedge.cpp -o fake_msedge.exe   (shell32 and user32 are linked by default)

#include "tool_support.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tools;

// The value of the first argument that starts with prefix, without the prefix.
std::optional<std::wstring> arg_value(const std::vector<std::wstring>& args,
                                      std::wstring_view prefix) {
    for (const auto& arg : args) {
        if (std::wstring_view(arg).starts_with(prefix)) return arg.substr(prefix.size());
    }
    return std::nullopt;
}

struct WindowSize {
    int width = 400;
    int height = 300;
};

WindowSize window_size(const std::vector<std::wstring>& args) {
    WindowSize size;
    auto value = arg_value(args, L"--window-size=");
    if (!value) return size;
    size_t comma = value->find(L',');
    if (comma == std::wstring::npos) return size;
    int w = _wtoi(value->substr(0, comma).c_str());
    int h = _wtoi(value->substr(comma + 1).c_str());
    if (w > 0 && h > 0) size = {w, h};
    return size;
}

// The DOS name Wine gives a Unix path. Wine's kernel32 exports the conversion; outside Wine (or
// if it fails) the Z: drive, which Wine maps to the Unix root, serves the same purpose.
std::wstring dos_path_of_unix(const std::wstring& unix_path) {
    using Convert = LPWSTR(CDECL*)(LPCSTR);
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    auto convert = kernel32 ? reinterpret_cast<Convert>(reinterpret_cast<void*>(
                                  GetProcAddress(kernel32, "wine_get_dos_file_name")))
                            : nullptr;
    if (convert != nullptr) {
        int n =
            WideCharToMultiByte(CP_UTF8, 0, unix_path.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string narrow(n > 0 ? n : 1, '\0');
        WideCharToMultiByte(CP_UTF8, 0, unix_path.c_str(), -1, narrow.data(), n, nullptr, nullptr);
        if (LPWSTR dos = convert(narrow.c_str())) {
            std::wstring result(dos);
            HeapFree(GetProcessHeap(), 0, dos);
            return result;
        }
    }
    std::wstring result = L"Z:" + unix_path;
    for (auto& c : result) {
        if (c == L'/') c = L'\\';
    }
    return result;
}

bool start_detached(std::wstring line) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    // Wine may give no handles for a Unix program it has exec'd; close whatever came back.
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    return true;
}

void start_chromium(const std::wstring& launcher, const std::vector<std::wstring>& args) {
    WindowSize size = window_size(args);
    std::wstring launcher_args;
    append_quoted(launcher_args, arg_value(args, L"--app=").value_or(L""));
    append_quoted(launcher_args, std::to_wstring(size.width));
    append_quoted(launcher_args, std::to_wstring(size.height));
    append_quoted(launcher_args, env_var(L"TESSARINE_CHROMIUM_PROFILE").value_or(L""));

    std::wstring direct;
    append_quoted(direct, dos_path_of_unix(launcher));
    if (start_detached(direct + L' ' + launcher_args)) return;
    // Wine cannot exec a script that lost its executable bit; the shell can still read it.
    std::wstring through_shell;
    append_quoted(through_shell, dos_path_of_unix(L"/bin/sh"));
    append_quoted(through_shell, launcher);
    start_detached(through_shell + L' ' + launcher_args);
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_TIMER:
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

void show_window(HINSTANCE instance, const std::wstring& title, WindowSize size, UINT lifetime_ms) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = L"TessarineFakeEdgeWindow";
    if (!RegisterClassExW(&window_class)) return;

    HWND hwnd = CreateWindowExW(0, window_class.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT, CW_USEDEFAULT, size.width, size.height, nullptr,
                                nullptr, instance, nullptr);
    if (hwnd == nullptr) return;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    SetTimer(hwnd, 1, lifetime_ms, nullptr);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    const std::vector<std::wstring> args = command_line_args();

    if (auto log = env_var(L"TESSARINE_FAKE_EDGE_LOG"); log && !log->empty()) {
        append_to_file(*log, record_line(args));
    }

    if (auto launcher = env_var(L"TESSARINE_FAKE_EDGE_CHROMIUM"); launcher && !launcher->empty()) {
        start_chromium(*launcher, args);
    }

    if (auto title = env_var(L"TESSARINE_FAKE_EDGE_WINDOW_TITLE")) {
        UINT lifetime_ms = 8000;
        if (auto ms = env_var(L"TESSARINE_FAKE_EDGE_WINDOW_MS"); ms && !ms->empty()) {
            lifetime_ms = static_cast<UINT>(_wtoi(ms->c_str()));
        }
        show_window(instance, *title, window_size(args), lifetime_ms);
    }
    return 0;
}

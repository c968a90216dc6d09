// fake_browser: stands in for the user's default browser under Wine.
//
// A test registers it as the open command of the http scheme in its prefix,
//   HKLM\Software\Classes\http\shell\open\command = "<path>\fake_browser.exe" "%1"
// which is where Wine's ShellExecuteExW takes the command for an http address from. It is a GUI
// program (link with -mwindows), like a browser: it gets no console.
//
// TESSARINE_FAKE_BROWSER_LOG=FILE
//     Appends one JSON line to FILE, in the Edge stand-in's form:
//         {"raw":"<GetCommandLineW>","args":["<arg 1>",...]}
//     in one locked append, so that starts at once do not mix.
//
// It reads nothing and shows nothing. The exit status is always 0.
//
// Build: x86_64-w64-mingw32-g++-posix -std=c++23 -municode -mwindows -static -O2
//        fake_browser.cpp -o fake_browser.exe   (shell32 is linked by default)

#include <string>
#include <vector>

#include "tool_support.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace tools;
    if (auto log = env_var(L"TESSARINE_FAKE_BROWSER_LOG"); log && !log->empty()) {
        append_to_file(*log, record_line(command_line_args()));
    }
    return 0;
}

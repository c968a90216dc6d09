// baseline_server [--load-user32] PORT_FILE: binds a loopback listener, writes its port into
// PORT_FILE as decimal digits, as Tessarine.exe does with --setup-no-browser, and then answers
// every request with the fixed JSON reply until it is ended. server_bench times its start against
// Tessarine.exe's. With --load-user32 it first loads user32.dll, which Tessarine.exe imports
// (directly and through shell32.dll) and whose start-up is a large part of a process start under
// Wine.

#include "baseline_server.h"

// clang-format off
#include <windows.h>
// clang-format on

#include <atomic>
#include <string>
#include <string_view>

int wmain(int argc, wchar_t** argv) {
    using namespace tessarine::bench;
    int next = 1;
    if (next < argc && std::wstring_view(argv[next]) == L"--load-user32") {
        if (LoadLibraryW(L"user32.dll") == nullptr) return 1;
        ++next;
    }
    if (next >= argc) return 2;
    std::optional<BaselineListener> listener = bind_baseline_listener();
    if (!listener) return 1;
    HANDLE file = CreateFileW(argv[next], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    std::string digits = std::to_string(listener->port);
    DWORD written = 0;
    WriteFile(file, digits.data(), static_cast<DWORD>(digits.size()), &written, nullptr);
    CloseHandle(file);
    std::atomic<bool> stop{false};
    serve_baseline(listener->socket, stop);
    return 0;
}

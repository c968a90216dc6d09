// fake_dwmapi: a dwmapi.dll that records caption attribute calls instead of making them.
//
// Installed as C:\windows\system32\dwmapi.dll in the test prefix. Wine keeps loading its built-in
// dwmapi unless the process runs with the DLL override dwmapi=native (WINEDLLOVERRIDES=dwmapi=n),
// so only the watcher tests that ask for it get this copy.
//
// Exports one function, DwmSetWindowAttribute, under exactly that name. It returns S_OK and, when
// TESSARINE_FAKE_DWM_LOG names a file, appends one line to it per call:
//   <hwnd> <title> <attribute> <size> <value>\n
// <hwnd> is the handle in lower-case hex with a 0x prefix; <title> is the window's title as UTF-8
// (read with InternalGetWindowText, which sends no message; it may hold spaces, so read the last
// three fields from the right); <attribute> and <size> are decimal; <value> is the <size> bytes at
// the value pointer, in memory order, as lower-case hex (empty for a null pointer). A 4-byte
// COLORREF 0x00F6F4F4 thus shows as f4f4f600. Each line goes out in one locked append.
//
// Nothing else of the DWM is exported: no library that Wine ships imports dwmapi, and the program
// under test uses only this call.
//
// Build: x86_64-w64-mingw32-g++-posix -std=c++23 -municode -static -O2 -shared -Wl,--kill-at
//        fake_dwmapi_dll.cpp -o fake_dwmapi.dll   (user32 is linked by default)
// On x64 there is one calling convention and no @16 decoration; --kill-at keeps the name plain
// should the file ever be built for 32 bits.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "locked_append.h"

namespace {

// Keeps to fixed buffers and plain Win32 calls: this runs inside whatever process calls it, on
// any thread, and must not fail there.
void log_call(HWND hwnd, DWORD attribute, LPCVOID value, DWORD size) {
    wchar_t path[MAX_PATH * 4];
    DWORD n = GetEnvironmentVariableW(L"TESSARINE_FAKE_DWM_LOG", path, sizeof path / sizeof *path);
    if (n == 0 || n >= sizeof path / sizeof *path) return;

    wchar_t title[1024] = {};
    int title_units = InternalGetWindowText(hwnd, title, sizeof title / sizeof *title);
    char title_utf8[sizeof title / sizeof *title * 3 + 1] = {};
    int title_bytes = title_units > 0
                          ? WideCharToMultiByte(CP_UTF8, 0, title, title_units, title_utf8,
                                                sizeof title_utf8 - 1, nullptr, nullptr)
                          : 0;

    constexpr DWORD kMaxValueBytes = 4096;
    static constexpr char hex[] = "0123456789abcdef";
    char head[64];
    int head_len =
        std::snprintf(head, sizeof head, "0x%llx ",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)));
    char tail[64];
    int tail_len =
        std::snprintf(tail, sizeof tail, " %lu %lu ", static_cast<unsigned long>(attribute),
                      static_cast<unsigned long>(size));
    DWORD value_bytes = value != nullptr ? (size < kMaxValueBytes ? size : kMaxValueBytes) : 0;

    HANDLE heap = GetProcessHeap();
    size_t total = head_len + title_bytes + tail_len + value_bytes * 2 + 1;
    char* line = static_cast<char*>(HeapAlloc(heap, 0, total));
    if (line == nullptr) return;
    size_t pos = 0;
    auto put = [&](const char* data, size_t len) {
        for (size_t k = 0; k < len; ++k) line[pos++] = data[k];
    };
    put(head, head_len);
    put(title_utf8, title_bytes);
    put(tail, tail_len);
    const auto* bytes = static_cast<const unsigned char*>(value);
    for (DWORD k = 0; k < value_bytes; ++k) {
        line[pos++] = hex[bytes[k] >> 4];
        line[pos++] = hex[bytes[k] & 0xF];
    }
    line[pos++] = '\n';

    tools::append_locked(path, line, static_cast<DWORD>(pos));
    HeapFree(heap, 0, line);
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND hwnd, DWORD attribute, LPCVOID value, DWORD size) {
    DWORD saved_error = GetLastError();
    log_call(hwnd, attribute, value, size);
    SetLastError(saved_error);
    return S_OK;
}

// fake_shell32: a shell32.dll that records SHChangeNotify calls instead of making them.
//
// Installed as C:\windows\system32\shell32.dll in the test prefix. Wine keeps loading its built-in
// shell32 unless a process is told otherwise; a test that wants this copy for the program under
// test, and only for it, names it in the prefix's registry:
//   HKCU\Software\Wine\AppDefaults\Tessarine.exe\DllOverrides  shell32 = native
// The tools that program starts (PowerShell's stand-in, reg, cmd) keep the built-in one.
//
// Exports one function, SHChangeNotify, under exactly that name. When TESSARINE_FAKE_SHELL_LOG
// names a file it appends one line to it per call:
//   <event> <flags> <item1> <item2> ps=<runs> keys=<present>\n
// <event> and <flags> are the arguments in lower-case hex (8 and 4 digits), <item1> and <item2>
// the two pointers in hex (0 for null). What the machine looked like at the moment of the call:
// <runs> is the number of lines in the PowerShell stand-in's log (TESSARINE_FAKE_PS_LOG), so the
// number of scripts that had run; <present> holds one digit per key named in
// TESSARINE_FAKE_SHELL_KEYS (keys under HKEY_CURRENT_USER, separated by ';'): 1 when the key
// exists, 0 when not. Each line goes out in one locked append.
//
// Build: x86_64-w64-mingw32-g++-posix -std=c++23 -municode -static -O2 -shared -Wl,--kill-at
//        fake_shell32_dll.cpp -o fake_shell32.dll
// It must import nothing from shell32.dll, which would be this very file: so it takes the locked
// append from locked_append.h, not tool_support.h, whose helpers call into shell32.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "locked_append.h"

namespace {

// Keeps to fixed buffers and plain Win32 calls: this runs inside the program under test.
constexpr DWORD kUnits = MAX_PATH * 4;

bool variable(const wchar_t* name, wchar_t (&value)[kUnits]) {
    DWORD n = GetEnvironmentVariableW(name, value, kUnits);
    return n > 0 && n < kUnits;
}

int lines_in(const wchar_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    int lines = 0;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        for (DWORD k = 0; k < got; ++k) lines += buffer[k] == '\n';
    }
    CloseHandle(file);
    return lines;
}

// One digit per key of the ';'-separated list, written into `out`.
int key_digits(wchar_t* keys, char* out, int room) {
    int count = 0;
    for (wchar_t* key = keys; *key != L'\0' && count < room;) {
        wchar_t* end = key;
        while (*end != L'\0' && *end != L';') ++end;
        const bool last = *end == L'\0';
        *end = L'\0';
        HKEY handle;
        bool present = RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &handle) == ERROR_SUCCESS;
        if (present) RegCloseKey(handle);
        out[count++] = present ? '1' : '0';
        if (last) break;
        key = end + 1;
    }
    return count;
}

void log_call(LONG event, UINT flags, LPCVOID item1, LPCVOID item2) {
    wchar_t log[kUnits];
    if (!variable(L"TESSARINE_FAKE_SHELL_LOG", log)) return;
    wchar_t ps_log[kUnits];
    int runs = variable(L"TESSARINE_FAKE_PS_LOG", ps_log) ? lines_in(ps_log) : 0;
    char digits[64] = {};
    wchar_t keys[kUnits];
    if (variable(L"TESSARINE_FAKE_SHELL_KEYS", keys)) key_digits(keys, digits, sizeof digits - 1);
    char line[256];
    int length = std::snprintf(line, sizeof line, "%08lx %04x %llx %llx ps=%d keys=%s\n",
                               static_cast<unsigned long>(event), flags,
                               static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(item1)),
                               static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(item2)),
                               runs, digits);
    if (length > 0) tools::append_locked(log, line, static_cast<DWORD>(length));
}

}  // namespace

extern "C" __declspec(dllexport) void WINAPI
    SHChangeNotify(LONG event, UINT flags, LPCVOID item1, LPCVOID item2) {
    DWORD saved_error = GetLastError();
    log_call(event, flags, item1, item2);
    SetLastError(saved_error);
}

// How every stand-in adds a record to a log that several processes may write at once. Wine does
// not make FILE_APPEND_DATA writes atomic (two processes can both write at the old end), so a
// writer takes an exclusive lock on the whole file first and appends while holding it; a writer
// that finds the file opened without sharing retries for a while.
//
// Only kernel32 calls and no allocation: the DLL stand-ins include this header on its own, since
// they run inside the program under test and must import nothing from the library they replace.
#pragma once

// The standard library's headers may have defined these already.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace tools {

// Appends the bytes in one write at the end of the file, creating it when it is not there.
inline void append_locked(const wchar_t* path, const char* bytes, DWORD length) {
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 200; ++attempt) {
        file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
        Sleep(10);
    }
    if (file == INVALID_HANDLE_VALUE) return;
    OVERLAPPED whole{};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        LARGE_INTEGER end{};
        SetFilePointerEx(file, end, nullptr, FILE_END);
        DWORD written = 0;
        WriteFile(file, bytes, length, &written, nullptr);
        UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
    }
    CloseHandle(file);
}

}  // namespace tools

// run_with_env: starts a program with a changed environment, from inside Wine.
//
//   run_with_env.exe [--env NAME=VALUE]... [--unset NAME]... [--cwd DIR] [--no-wait]
//                    -- PROGRAM [ARGS...]
//
// Wine rebuilds USERPROFILE, APPDATA, LOCALAPPDATA, TEMP and TMP from the prefix's registry for a
// process started from Linux, so a test cannot give them to the program under test through the
// Linux environment. This tool sets them in its own Windows environment instead (the options are
// applied in the order given) and starts PROGRAM, which inherits that environment, this tool's
// standard handles and all its inheritable handles.
//
// PROGRAM and ARGS are joined by the standard Windows quoting that CommandLineToArgvW undoes, and
// PROGRAM is found by CreateProcessW's own search (relative to this tool's working directory, not
// to DIR). --cwd gives the child DIR as its working directory.
//
// Without --no-wait the tool waits for the child and exits with its exit status. With --no-wait it
// prints the child's process id in decimal and a line break to standard output and exits with 0.
// A usage error exits with 125, a program that cannot be started with 127 (the reason goes to
// standard error).
//
// Build: x86_64-w64-mingw32-g++-posix -std=c++23 -municode -static -O2
//        run_with_env.cpp -o run_with_env.exe   (shell32 is linked by default)

#include "tool_support.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tools;

constexpr int kUsageError = 125;
constexpr int kStartError = 127;

void write_utf8(DWORD which, std::wstring_view text) {
    HANDLE out = GetStdHandle(which);
    if (out == nullptr || out == INVALID_HANDLE_VALUE || text.empty()) return;
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string bytes(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n,
                        nullptr, nullptr);
    DWORD written = 0;
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

int usage(std::wstring_view problem) {
    write_utf8(STD_ERROR_HANDLE, L"run_with_env: " + std::wstring(problem) +
                                     L"\nusage: run_with_env.exe [--env NAME=VALUE]... "
                                     L"[--unset NAME]... [--cwd DIR] [--no-wait] -- PROGRAM "
                                     L"[ARGS...]\n");
    return kUsageError;
}

// Standard handles are inherited only when they are marked inheritable; a console handle may
// refuse the mark, and is then left as it is.
void make_inheritable(DWORD which) {
    HANDLE h = GetStdHandle(which);
    if (h != nullptr && h != INVALID_HANDLE_VALUE) {
        SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
}

}  // namespace

int wmain() {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (argv == nullptr) return usage(L"cannot read the command line");
    std::vector<std::wstring> args(argv + 1, argv + count);
    LocalFree(argv);

    std::wstring cwd;
    bool wait = true;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        if (arg == L"--") {
            ++i;
            break;
        }
        if (arg == L"--no-wait") {
            wait = false;
            continue;
        }
        if (i + 1 >= args.size()) return usage(L"missing value after " + arg);
        const std::wstring& value = args[++i];
        if (arg == L"--env") {
            // Windows keeps hidden variables such as "=C:" whose names begin with '=', so the name
            // ends at the first '=' after its first character.
            size_t eq = value.find(L'=', 1);
            if (eq == std::wstring::npos) return usage(L"--env needs NAME=VALUE, got " + value);
            std::wstring name = value.substr(0, eq);
            std::wstring content = value.substr(eq + 1);
            if (!SetEnvironmentVariableW(name.c_str(), content.c_str())) {
                return usage(L"cannot set " + name);
            }
        } else if (arg == L"--unset") {
            SetEnvironmentVariableW(value.c_str(), nullptr);
        } else if (arg == L"--cwd") {
            cwd = value;
        } else {
            return usage(L"unknown option " + arg);
        }
    }
    if (i >= args.size()) return usage(L"no program given after --");

    std::wstring line;
    for (size_t k = i; k < args.size(); ++k) append_quoted(line, args[k]);

    make_inheritable(STD_INPUT_HANDLE);
    make_inheritable(STD_OUTPUT_HANDLE);
    make_inheritable(STD_ERROR_HANDLE);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        cwd.empty() ? nullptr : cwd.c_str(), &startup, &process)) {
        DWORD error = GetLastError();
        write_utf8(STD_ERROR_HANDLE, L"run_with_env: cannot start " + args[i] + L" (error " +
                                         std::to_wstring(error) + L")\n");
        return kStartError;
    }
    CloseHandle(process.hThread);

    if (!wait) {
        write_utf8(STD_OUTPUT_HANDLE, std::to_wstring(process.dwProcessId) + L"\n");
        CloseHandle(process.hProcess);
        return 0;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exit_code = 0;
    GetExitCodeProcess(process.hProcess, &exit_code);
    CloseHandle(process.hProcess);
    return static_cast<int>(exit_code);
}

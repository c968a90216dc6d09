// fake_powershell: stands in for Windows PowerShell under Wine.
//
// The test prefix holds this program as
//   C:\windows\system32\WindowsPowerShell\v1.0\powershell.exe
// and must have the DLL override powershell.exe=native (HKCU\Software\Wine\DllOverrides, value
// "powershell.exe" = "native", or WINEDLLOVERRIDES=powershell.exe=n); without it Wine runs its
// built-in powershell stub whatever file lies there. It is a console program.
//
// On every run, in this order:
//   1. Reads its standard input to the end (not when that is a console, which would block).
//   2. TESSARINE_FAKE_PS_LOG=FILE: appends one JSON line to FILE:
//        {"raw":"<GetCommandLineW>","args":[...],"stdin_hex":"...","file_hex":"..."}
//      args are the elements that CommandLineToArgvW gives after argv[0]; stdin_hex is what step 1
//      read; file_hex holds the bytes of the file named by the argument after "-File" (matched
//      without regard to case), empty when there is no such argument or the file cannot be read.
//      Hex is lower case. An unpaired surrogate in the text is kept as a \uXXXX escape.
//   3. When an argument after "-Command" contains "FolderBrowserDialog", answers as the folder
//      dialog does: writes to standard output, with no line break, the bytes of the file named by
//      TESSARINE_FAKE_PS_PICK_FILE if that is set (verbatim, so invalid UTF-8 can be tested), else
//      the UTF-8 form of TESSARINE_FAKE_PS_PICK; nothing when neither is set (the dialog was
//      cancelled).
//   4. Writes "fake powershell\r\n" to standard error, so that a caller that does not drain its
//      error pipe is caught out only in the way the real tool would catch it out.
//   5. TESSARINE_FAKE_PS_SLEEP_MS=N: sleeps N milliseconds (a slow dialog or script).
//   6. Exits with TESSARINE_FAKE_PS_EXIT (decimal), default 0.
//
// Build: x86_64-w64-mingw32-g++-posix -std=c++23 -municode -static -O2
//        fake_powershell.cpp -o fake_powershell.exe   (shell32 is linked by default)

#include "tool_support.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tools;

std::optional<std::string> read_file(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string data = read_all(file);
    CloseHandle(file);
    return data;
}

// The argument that follows the first one equal to name, compared without regard to ASCII case as
// PowerShell compares its parameter names.
std::optional<std::wstring> value_after(const std::vector<std::wstring>& args,
                                        const wchar_t* name) {
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (CompareStringOrdinal(args[i].c_str(), -1, name, -1, TRUE) == CSTR_EQUAL) {
            return args[i + 1];
        }
    }
    return std::nullopt;
}

bool is_folder_dialog(const std::vector<std::wstring>& args) {
    // PowerShell joins everything after -Command into the command text.
    bool in_command = false;
    for (const auto& arg : args) {
        if (in_command && arg.find(L"FolderBrowserDialog") != std::wstring::npos) return true;
        if (CompareStringOrdinal(arg.c_str(), -1, L"-Command", -1, TRUE) == CSTR_EQUAL) {
            in_command = true;
        }
    }
    return false;
}

}  // namespace

int wmain() {
    const std::vector<std::wstring> args = command_line_args();
    const std::string input = read_stdin();

    if (auto log = env_var(L"TESSARINE_FAKE_PS_LOG"); log && !log->empty()) {
        std::string file_bytes;
        if (auto script = value_after(args, L"-File")) {
            file_bytes = read_file(*script).value_or("");
        }
        std::string line = "{\"raw\":";
        append_json_string(line, GetCommandLineW());
        line += ",\"args\":[";
        for (size_t i = 0; i < args.size(); ++i) {
            if (i > 0) line += ',';
            append_json_string(line, args[i]);
        }
        line += "],\"stdin_hex\":\"" + to_hex(input) + "\",\"file_hex\":\"" + to_hex(file_bytes) +
                "\"}\n";
        append_to_file(*log, line);
    }

    if (is_folder_dialog(args)) {
        if (auto pick_file = env_var(L"TESSARINE_FAKE_PS_PICK_FILE"); pick_file) {
            write_all(GetStdHandle(STD_OUTPUT_HANDLE), read_file(*pick_file).value_or(""));
        } else if (auto pick = env_var(L"TESSARINE_FAKE_PS_PICK"); pick) {
            write_all(GetStdHandle(STD_OUTPUT_HANDLE), to_utf8(*pick));
        }
    }

    write_all(GetStdHandle(STD_ERROR_HANDLE), "fake powershell\r\n");

    if (auto sleep_ms = env_var(L"TESSARINE_FAKE_PS_SLEEP_MS"); sleep_ms && !sleep_ms->empty()) {
        Sleep(static_cast<DWORD>(_wtoi(sleep_ms->c_str())));
    }

    int exit_code = 0;
    if (auto code = env_var(L"TESSARINE_FAKE_PS_EXIT"); code && !code->empty()) {
        exit_code = _wtoi(code->c_str());
    }
    return exit_code;
}

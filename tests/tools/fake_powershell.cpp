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

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::optional<std::wstring> env_var(const wchar_t* name) {
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::wstring();
        }
        if (n < value.size()) {
            value.resize(n);
            return value;
        }
        value.resize(n);
    }
}

void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool is_high(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string to_utf8(std::wstring_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (is_high(c) && i + 1 < text.size() && is_low(text[i + 1])) {
            append_utf8(out, 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (is_high(c) || is_low(c)) {
            append_utf8(out, 0xFFFD);
        } else {
            append_utf8(out, c);
        }
    }
    return out;
}

// Writes UTF-16 text as a JSON string literal. Paired surrogates become one UTF-8 sequence; an
// unpaired one is written as a \uXXXX escape, so a test can see exactly which code units arrived.
void append_json_string(std::string& out, std::wstring_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    auto escape_unit = [&](uint32_t unit) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> shift) & 0xF];
    };
    out += '"';
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            escape_unit(c);
        } else if (is_high(c) && i + 1 < text.size() && is_low(text[i + 1])) {
            append_utf8(out, 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (is_high(c) || is_low(c)) {
            escape_unit(c);
        } else {
            append_utf8(out, c);
        }
    }
    out += '"';
}

std::string to_hex(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 0xF];
    }
    return out;
}

std::vector<std::wstring> command_line_args() {
    std::vector<std::wstring> args;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (argv == nullptr) return args;
    for (int i = 1; i < count; ++i) args.emplace_back(argv[i]);
    LocalFree(argv);
    return args;
}

// Reads a handle until end of file or a broken pipe.
std::string read_all(HANDLE handle) {
    std::string data;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        data.append(buffer, got);
    }
    return data;
}

std::string read_stdin() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == nullptr || in == INVALID_HANDLE_VALUE) return {};
    // A console would wait for someone to type; the callers under test always give a pipe or NUL.
    DWORD mode = 0;
    if (GetConsoleMode(in, &mode)) return {};
    return read_all(in);
}

std::optional<std::string> read_file(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string data = read_all(file);
    CloseHandle(file);
    return data;
}

// Appends the bytes in one write at the end of the file. Wine does not make FILE_APPEND_DATA
// writes atomic (two processes can both write at the old end), so writers take an exclusive lock
// on the whole file first and append while holding it; a writer that finds the file opened
// without sharing retries for a while.
void append_to_file(const std::wstring& path, const std::string& bytes) {
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 200; ++attempt) {
        file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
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
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
    }
    CloseHandle(file);
}

void write_all(DWORD which, std::string_view bytes) {
    HANDLE out = GetStdHandle(which);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written == 0) {
            return;
        }
        bytes.remove_prefix(written);
    }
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
            write_all(STD_OUTPUT_HANDLE, read_file(*pick_file).value_or(""));
        } else if (auto pick = env_var(L"TESSARINE_FAKE_PS_PICK"); pick) {
            write_all(STD_OUTPUT_HANDLE, to_utf8(*pick));
        }
    }

    write_all(STD_ERROR_HANDLE, "fake powershell\r\n");

    if (auto sleep_ms = env_var(L"TESSARINE_FAKE_PS_SLEEP_MS"); sleep_ms && !sleep_ms->empty()) {
        Sleep(static_cast<DWORD>(_wtoi(sleep_ms->c_str())));
    }

    int exit_code = 0;
    if (auto code = env_var(L"TESSARINE_FAKE_PS_EXIT"); code && !code->empty()) {
        exit_code = _wtoi(code->c_str());
    }
    return exit_code;
}

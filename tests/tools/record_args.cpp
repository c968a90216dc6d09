// record_args: shows what a child process received.
//
// Prints one JSON object and a line break to standard output:
//   {"raw":"<GetCommandLineW>","args":[...],"stdin_hex":"..."}
// args are the elements that CommandLineToArgvW gives after argv[0]; stdin_hex is standard input,
// read to its end (not when it is a console, which would block), in lower-case hex. An unpaired
// surrogate in the text is kept as a \uXXXX escape so that a test sees the exact code units.
//
// Environment:
//   TESSARINE_RECORD_ARGS_FILE=FILE     also writes the same JSON (and line break) to FILE,
//                                       replacing what it held
//   TESSARINE_RECORD_ARGS_EXIT=N        exit status (decimal), default 0
//   TESSARINE_RECORD_ARGS_BIG_OUTPUT=N  before the JSON, writes N bytes of 'x' to standard output
//                                       and then N bytes of 'y' to standard error. A caller that
//                                       reads one pipe to its end before the other, or waits for
//                                       the exit before reading, hangs once N passes the pipe size.
//
// Build: x86_64-w64-mingw32-g++-posix -std=c++23 -municode -static -O2
//        record_args.cpp -o record_args.exe   (shell32 is linked by default)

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

// Writes UTF-16 text as a JSON string literal. Paired surrogates become one UTF-8 sequence; an
// unpaired one is written as a \uXXXX escape.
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
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            append_utf8(out, 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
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

std::string read_stdin() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == nullptr || in == INVALID_HANDLE_VALUE) return {};
    DWORD mode = 0;
    if (GetConsoleMode(in, &mode)) return {};
    std::string data;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0) data.append(buffer, got);
    return data;
}

bool write_all(HANDLE out, std::string_view bytes) {
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// Writes count copies of c in 64 KiB pieces, so the writer blocks in the middle while nobody reads.
void write_filler(DWORD which, char c, uint64_t count) {
    HANDLE out = GetStdHandle(which);
    const std::string chunk(65536, c);
    while (count > 0) {
        size_t n = count < chunk.size() ? static_cast<size_t>(count) : chunk.size();
        if (!write_all(out, std::string_view(chunk).substr(0, n))) return;
        count -= n;
    }
}

}  // namespace

int wmain() {
    const std::vector<std::wstring> args = command_line_args();
    const std::string input = read_stdin();

    std::string json = "{\"raw\":";
    append_json_string(json, GetCommandLineW());
    json += ",\"args\":[";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) json += ',';
        append_json_string(json, args[i]);
    }
    json += "],\"stdin_hex\":\"" + to_hex(input) + "\"}\n";

    if (auto path = env_var(L"TESSARINE_RECORD_ARGS_FILE"); path && !path->empty()) {
        HANDLE file = CreateFileW(path->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            write_all(file, json);
            CloseHandle(file);
        }
    }

    if (auto big = env_var(L"TESSARINE_RECORD_ARGS_BIG_OUTPUT"); big && !big->empty()) {
        uint64_t count = _wcstoui64(big->c_str(), nullptr, 10);
        write_filler(STD_OUTPUT_HANDLE, 'x', count);
        write_filler(STD_ERROR_HANDLE, 'y', count);
    }

    write_all(GetStdHandle(STD_OUTPUT_HANDLE), json);

    int exit_code = 0;
    if (auto code = env_var(L"TESSARINE_RECORD_ARGS_EXIT"); code && !code->empty()) {
        exit_code = _wtoi(code->c_str());
    }
    return exit_code;
}

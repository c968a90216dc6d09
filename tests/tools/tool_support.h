// What the test stand-ins share: reading their environment, arguments and input, and writing
// what they were given as JSON records that tests read back. Each stand-in is one source file
// that includes this header, so it still builds with a single compiler command.
#pragma once

// The standard library's headers may have defined these already.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "locked_append.h"

namespace tools {

inline std::optional<std::wstring> env_var(const wchar_t* name) {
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

inline void append_utf8(std::string& out, uint32_t cp) {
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

inline bool is_high(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool is_low(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
inline std::string to_utf8(std::wstring_view text) {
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
inline void append_json_string(std::string& out, std::wstring_view text) {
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

inline std::string to_hex(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 0xF];
    }
    return out;
}

inline std::vector<std::wstring> command_line_args() {
    std::vector<std::wstring> args;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (argv == nullptr) return args;
    for (int i = 1; i < count; ++i) args.emplace_back(argv[i]);
    LocalFree(argv);
    return args;
}

// A stand-in's record of its start as one JSON line, {"raw":...,"args":[...]...}\n: the whole
// command line, the arguments after the program, and then `more_fields` (",\"key\":value"...).
inline std::string record_line(const std::vector<std::wstring>& args,
                               std::string_view more_fields = {}) {
    std::string line = "{\"raw\":";
    append_json_string(line, GetCommandLineW());
    line += ",\"args\":[";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) line += ',';
        append_json_string(line, args[i]);
    }
    line += ']';
    line += more_fields;
    line += "}\n";
    return line;
}

// Reads a handle until end of file or a broken pipe.
inline std::string read_all(HANDLE handle) {
    std::string data;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        data.append(buffer, got);
    }
    return data;
}

inline std::string read_stdin() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == nullptr || in == INVALID_HANDLE_VALUE) return {};
    // A console would wait for someone to type; the callers under test always give a pipe or NUL.
    DWORD mode = 0;
    if (GetConsoleMode(in, &mode)) return {};
    return read_all(in);
}

// Appends the bytes in one write at the end of the file, under the lock that every writer of a
// stand-in log takes.
inline void append_to_file(const std::wstring& path, const std::string& bytes) {
    append_locked(path.c_str(), bytes.data(), static_cast<DWORD>(bytes.size()));
}

inline bool write_all(HANDLE out, std::string_view bytes) {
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

// The standard quoting that CommandLineToArgvW undoes.
inline void append_quoted(std::wstring& line, std::wstring_view arg) {
    if (!line.empty()) line += L' ';
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
        line += arg;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

}  // namespace tools

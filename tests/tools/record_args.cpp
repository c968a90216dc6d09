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

#include "tool_support.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tools;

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

    const std::string json = record_line(args, ",\"stdin_hex\":\"" + to_hex(input) + "\"");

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

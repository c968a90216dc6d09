#include "host/command_line.h"

#include <cstddef>

namespace tessarine {

std::wstring quote_argument(std::wstring_view arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
        return std::wstring(arg);
    }
    std::wstring out;
    out.reserve(arg.size() + 2);
    out.push_back(L'"');
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // The doubled backslashes stand for themselves; the extra one escapes the quote.
            out.append(2 * backslashes + 1, L'\\');
        } else {
            // Backslashes before anything but a quote are taken literally by the parser.
            out.append(backslashes, L'\\');
        }
        backslashes = 0;
        out.push_back(c);
    }
    // Doubled, so that the closing quote is not taken for an escaped one.
    out.append(2 * backslashes, L'\\');
    out.push_back(L'"');
    return out;
}

std::wstring build_command_line(std::wstring_view program, std::span<const std::wstring> args) {
    std::wstring out = quote_argument(program);
    for (const std::wstring& arg : args) {
        out.push_back(L' ');
        out.append(quote_argument(arg));
    }
    return out;
}

std::wstring build_cmd_command_line(std::wstring_view cmd_program, std::wstring_view command_text) {
    std::wstring out = quote_argument(cmd_program);
    out.append(L" /C ");
    out.append(command_text);
    return out;
}

}  // namespace tessarine

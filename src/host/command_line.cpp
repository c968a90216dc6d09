#include "host/command_line.h"

#include <cstddef>

namespace tessarine::host {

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
    out.append(L" /D /V:OFF /C ");
    out.append(command_text);
    return out;
}

std::vector<std::wstring> split_command_line(std::wstring_view line) {
    std::vector<std::wstring> arguments;
    std::size_t i = 0;
    auto blank = [&](std::size_t at) {
        return at < line.size() && (line[at] == L' ' || line[at] == L'\t');
    };

    std::wstring program;
    if (i < line.size() && line[i] == L'"') {
        ++i;
        while (i < line.size() && line[i] != L'"') program += line[i++];
        if (i < line.size()) ++i;
    } else {
        while (i < line.size() && !blank(i)) program += line[i++];
    }
    arguments.push_back(std::move(program));

    while (blank(i)) ++i;
    if (i >= line.size()) return arguments;

    // After the program, arguments end at unquoted white space. Backslashes are literal unless a
    // quote follows them: then each pair gives one backslash and an odd one escapes the quote.
    // Inside quotes, a run of quotes gives one literal quote for every three.
    std::wstring current;
    std::size_t quotes = 0;
    std::size_t backslashes = 0;
    while (i < line.size()) {
        wchar_t c = line[i];
        if (blank(i) && quotes == 0) {
            arguments.push_back(std::move(current));
            current.clear();
            backslashes = 0;
            while (blank(i)) ++i;
            if (i >= line.size()) return arguments;  // trailing white space ends no argument
            continue;
        }
        if (c == L'\\') {
            current += c;
            ++backslashes;
            ++i;
            continue;
        }
        if (c == L'"') {
            if (backslashes % 2 == 0) {
                current.resize(current.size() - backslashes / 2);
                ++quotes;
            } else {
                current.resize(current.size() - backslashes / 2 - 1);
                current += L'"';
            }
            ++i;
            backslashes = 0;
            while (i < line.size() && line[i] == L'"') {
                if (++quotes == 3) {
                    current += L'"';
                    quotes = 0;
                }
                ++i;
            }
            if (quotes == 2) quotes = 0;
            continue;
        }
        current += c;
        backslashes = 0;
        ++i;
    }
    arguments.push_back(std::move(current));
    return arguments;
}

}  // namespace tessarine::host

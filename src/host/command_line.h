#pragma once

// Command lines for child processes, built by the quoting rule that CommandLineToArgvW and the
// Microsoft C runtime undo. Pure text work; nothing here starts a process.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine::host {

// `arg` as one command-line argument. A non-empty argument without space, tab, line feed,
// vertical tab or double quote is returned as it is. Any other is enclosed in double quotes; in
// it a double quote gets one backslash before it, and a run of backslashes is doubled when a
// double quote or the closing quote follows it. An empty argument gives "".
std::wstring quote_argument(std::wstring_view arg);

// `program` followed by each of `args`, every one quoted by quote_argument and separated by
// one space.
//
// The program is quoted by the same rule, although the parser reads the first word of a
// command line differently (up to the next quote, with no backslash escapes). The two agree
// for every file path, since a path holds no double quote and does not end in a backslash.
std::wstring build_command_line(std::wstring_view program, std::span<const std::wstring> args);

// The command line for running `command_text` in cmd.exe: the quoted program, " /D /V:OFF /C ",
// then the command text as it is. cmd.exe takes the rest of its command line literally and does
// not undo backslash escapes, so the text must not be quoted. /D keeps the registry's AutoRun
// commands from running first; /V:OFF keeps delayed expansion off even where the registry turns it
// on, so that a "!" in a variable's value is never read as one.
std::wstring build_cmd_command_line(std::wstring_view cmd_program, std::wstring_view command_text);

// The arguments of a whole command line, split as CommandLineToArgvW splits it: the first word
// (the program) ends at the next space or tab, or, when it begins with a quote, at the next quote;
// the others follow the C runtime's rules for quotes, doubled quotes and backslash runs. Done here
// rather than by shell32, which the program would otherwise load at every start only for this.
std::vector<std::wstring> split_command_line(std::wstring_view command_line);

}  // namespace tessarine::host

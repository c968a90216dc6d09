// Reading the logs that the Edge and PowerShell stand-ins append to: one JSON object per line,
// {"raw":...,"args":[...]} from Edge and {"raw":...,"args":[...],"stdin_hex":...,"file_hex":...}
// from PowerShell. The lines are read by a small parser that knows only this shape.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine::test {

// One start of a stand-in, as it logged it. Texts are UTF-8; an unpaired surrogate that the
// stand-in kept as a \uXXXX escape comes back as U+FFFD. The two byte fields hold the decoded hex
// and stay empty in an Edge record.
struct StandInRun {
    std::string raw;                // the whole command line
    std::vector<std::string> args;  // the arguments after the program
    std::string stdin_bytes;        // what the stand-in read from its standard input
    std::string file_bytes;         // the bytes of the file named after -File
};

// Parses one log line (without its line feed). Gives nothing when the line is not an object of the
// shape above: a missing "raw" or "args", a key of another kind, bad escapes or bad hex.
std::optional<StandInRun> parse_stand_in_line(std::string_view line);

// Every record of the log, oldest first. A missing file is an empty log; gives nothing when any
// line cannot be parsed.
std::optional<std::vector<StandInRun>> read_stand_in_log(const std::filesystem::path& file);

}  // namespace tessarine::test

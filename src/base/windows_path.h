// Windows path texts. Every comparison of paths in the program goes through the one lexical parser
// here, and each caller names the letter-case rule it compares by.
//
// Paths are Windows paths held as wide-character path buffers; wherever one goes into a page, a
// JSON text, a script or a command line it is first turned into UTF-8, lossily (an unpaired
// surrogate becomes U+FFFD).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine {

std::string path_text(const std::filesystem::path& path);
std::filesystem::path path_from_text(std::string_view utf8);
// The path as a Windows path text, for the comparisons below: the path itself on Windows, its
// UTF-8 bytes widened elsewhere.
std::wstring windows_text(const std::filesystem::path& path);

// How names compare. The file system compares without regard to case, so that is the rule for
// "the same file" and "lies inside"; exact is for texts that are shown or stored as they are.
enum class LetterCase { exact, ignore };

enum class PathRoot {
    relative,        // a
    current_drive,   // \a, the root of the working folder's drive
    drive_relative,  // C:a, the working folder of drive C
    drive,           // C:\a
    network,         // \\server\share\a
};

// A path text broken into its root and its names, without touching the disk:
//   - "\" and "/" both separate, runs of separators count as one, a trailing one is ignored;
//   - "." names are dropped and ".." removes the name before it (never climbing above a root;
//     a relative path keeps its leading ".." names);
//   - trailing full stops and spaces of a name are ignored, as Windows ignores them;
//   - "\\?\" and "\\.\" prefixes are looked through, and "\\?\UNC\server\share" is
//     "\\server\share";
//   - the drive letter always compares without regard to case; with LetterCase::ignore every name
//     does (server and share included), by the simple lower-case mapping of the text helpers.
// Short 8.3 names and links are not seen through.
struct WindowsPath {
    PathRoot root = PathRoot::relative;
    std::wstring volume;              // "c:" for the drive kinds, "\\server\share" for network
    std::vector<std::wstring> names;  // folded by the letter-case rule

    bool operator==(const WindowsPath&) const = default;
};

WindowsPath parse_windows_path(std::wstring_view text, LetterCase letters);

// Whether two path texts name the same place by the parser above.
bool same_windows_path(std::wstring_view a, std::wstring_view b, LetterCase letters);

// Whether `inner` is `outer` or lies anywhere under it. Both must have the same kind of root.
bool windows_path_within(std::wstring_view inner, std::wstring_view outer, LetterCase letters);

// Whether the text is a full path that does not depend on a working folder: a drive letter, a
// colon and a separator ("C:\a"), or a network share with its two names ("\\server\share\a",
// "\\server\share"). "\\?\" prefixes are looked through.
bool is_full_windows_path(std::wstring_view text);

}  // namespace tessarine

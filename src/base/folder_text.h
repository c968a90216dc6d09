// What keeps a full path from serving as a folder of the install: names that Windows would change
// on the way to the disk, and texts that the shell would change on the way to a command.
#pragma once

#include <string_view>

namespace tessarine {

enum class FolderTextFault {
    none,
    // A character that no Windows name holds: a control character, " < > | or *. A quote is also
    // how a quoted folder ending in a backslash reaches a command line ("C:\A\" makes the
    // backslash escape the closing quote).
    impossible_character,
    // A name ending in a dot or a space, which Windows drops when it makes the folder: the folder
    // made would not be the one named, and every later comparison of the two texts would fail.
    trailing_dot_or_space,
    // A % followed by a digit, an ASCII letter, * or ~: in a shortcut's or the file type's command
    // the shell takes it for an argument (%1, %*, %~1) or a variable (%USERNAME%), so the folder in
    // the command would not be this one.
    shell_expansion,
};

// Where the folder goes: an install folder lands in the shell's commands, a boards folder does
// not.
enum class FolderUse { install, boards };

// The first fault of the text, in the order of the enumeration, or none. Only the characters
// after a "\\?\" or "\\.\" prefix are looked at, and "." and ".." names are faults as well, since
// Windows resolves them away.
[[nodiscard]] FolderTextFault folder_text_fault(std::wstring_view text, FolderUse use);

}  // namespace tessarine

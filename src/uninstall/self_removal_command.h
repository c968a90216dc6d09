// The command text that cmd.exe runs after the program has ended, to delete the program's files.
// A running executable cannot delete its own file, so the command first waits about two seconds
// (three loopback pings one second apart) and only then deletes.
//
// Two forms exist. The short form deletes only the running file:
//
//   ping 127.0.0.1 -n 3 > NUL & del /F /Q "{program}"
//
// The full form, for a program that lies in a product install folder, deletes the program's own
// three files and then the folder, which goes only when nothing else is left in it:
//
//   ping 127.0.0.1 -n 3 > NUL & del /F /Q "{program}"
//     & del /F /Q "{folder}\Tessarine.exe"                (only when {program} is not that file)
//     & del /F /Q "{folder}\Tessarine.ico" & del /F /Q "{folder}\WebView2Loader.dll"
//     & rmdir /Q "{folder}"
//
// written as one line, each "&" with one space on either side. "&" runs each command whether or
// not the one before succeeded. The texts go in unescaped: cmd.exe gets the command unchanged.
#pragma once

#include <string>
#include <string_view>

namespace tessarine {

enum class SelfRemovalForm {
    // The program's files and its folder (when empty afterwards) are deleted.
    full,
    // Only the running program file is deleted.
    program_only,
};

// Picks the form for the folder that holds the running program, compared in Unicode lower case:
// full when the folder text contains "\programs\tessarine" anywhere, or when it ends with
// "\tessarine" and contains no "antigravity"; otherwise program_only. An empty folder text
// gives program_only.
SelfRemovalForm choose_self_removal_form(std::string_view folder_text_utf8);

// The complete command text for `program_text` (the running program's full path) lying in
// `folder_text` (its parent folder, empty when it has none), in the form that
// choose_self_removal_form picks. Both texts are UTF-8 and go in as they are, case kept.
std::string build_self_removal_command(std::string_view program_text, std::string_view folder_text);

}  // namespace tessarine

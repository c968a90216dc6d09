// The text of the post-install PowerShell script: the shortcuts, the per-user uninstall entry, the
// .tessarine file type and the icon refresh. Everything here is pure text building; writing the
// file and running PowerShell belong to the install code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/path.h"

namespace tessarine {

// Returns `text` ready to stand between the two apostrophes of a PowerShell single-quoted string.
// PowerShell ends such a string not only at the ASCII apostrophe but also at the typographic quotes
// U+2018, U+2019, U+201A and U+201B, so each of these five characters is doubled (written twice as
// itself); every other byte is copied unchanged. Takes and gives UTF-8; cannot fail.
std::string powershell_single_quoted_body(std::string_view text);

// The uninstall entry's EstimatedSize in KiB: the installed program's size in bytes divided by
// 1024, rounded down but at least 1; 10000 when the size could not be read (`file_size` empty).
std::uint64_t estimated_size_kib(std::optional<std::uint64_t> file_size);

// What the script is built from. Paths are UTF-8 texts as they are, without quotes or doubling; the
// builder quotes them. `version` and `estimated_size` go into the script unquoted, `web_address`
// (absolute, no trailing slash) goes in unchanged.
struct PostInstallScriptInputs {
    // The places, as the program holds them; the script spells each in UTF-8.
    Path installed_program;
    Path icon_file;
    Path install_dir;
    Path desktop_shortcut;  // empty without a desktop shortcut
    Path start_menu_shortcut;
    Path uninstall_shortcut;
    bool desktop = false;
    bool start_menu = false;
    std::string version;
    std::uint64_t estimated_size = 0;
    std::string web_address;
    // The install date to keep (eight digits, as a repair reads it from the entry); empty: the day
    // the script runs, from Get-Date.
    std::string install_date{};
};

// Returns the whole script: the WScript.Shell line, the desktop shortcut line when `desktop` is on,
// the Start-menu and uninstall shortcut lines when `start_menu` is on, then the 28-line registry
// block. Every line, the last included, ends with a single line feed.
std::string build_post_install_script(const PostInstallScriptInputs& inputs);

// The script file's name for one install: "tessarine_setup_post-", the process id and `unique`,
// each in lower-case hexadecimal with a "-" between them, then ".ps1". Two installs that run at
// once each take a name of their own (the file is created only if it is new), so neither runs the
// other's script.
std::string post_install_script_name(std::uint32_t process_id, std::uint64_t unique);

// Returns the bytes of the script file: the UTF-8 byte-order mark EF BB BF followed by `script`.
// Windows PowerShell reads a file without the mark in the ANSI code page, which would garble any
// non-ASCII path in it.
std::string post_install_script_file_bytes(std::string_view script);

}  // namespace tessarine

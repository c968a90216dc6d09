// The install request, read from the body text without parsing it as JSON.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "assets/texts.h"
#include "base/path.h"

namespace tessarine {

struct InstallRequest {
    // The folders as the page or the command line gave them, read once into paths; a text that is
    // no full path is refused by the install, naming it as it was given.
    Path install_dir;
    Path boards_dir;
    bool desktop = false;
    bool start_menu = false;
    bool launch = false;
    bool start_fresh = false;
    bool skip_registry = false;

    bool operator==(const InstallRequest&) const = default;
};

// Folder fields fall back to the defaults the page proposed; each flag is on only when the body
// holds its key, a colon and true with nothing in between (the browser's compact form).
InstallRequest parse_install_request(std::string_view body, std::string_view default_install_dir,
                                     std::string_view default_boards_dir);

// The two folders an install is given.
enum class FolderField { install, boards };

// Why a folder text cannot be installed to, as a plain sentence for the page in its language, or
// nothing when it is a full path: a drive letter, a colon and a backslash ("C:\Apps"), or a share
// with its server and share names ("\\server\share\Apps"). A relative text would be read against
// the working folder, which differs from run to run. A full path is refused too when Windows or
// the shell would change it (base/folder_text.h): a name ending in a dot or a space, a character
// that no name holds, and for the install folder what a command would expand.
std::optional<std::string> folder_text_problem(
    FolderField field, std::string_view text,
    assets::Language language = assets::Language::english);
// The same sentence for a text that names an existing file.
std::string folder_is_a_file_problem(FolderField field, std::string_view text,
                                     assets::Language language = assets::Language::english);

}  // namespace tessarine

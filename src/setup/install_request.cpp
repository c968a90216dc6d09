/*
 * Reads the folders and flags of an install out of the request body by searching its text, and
 * words the sentences that refuse a folder. Parsing itself refuses nothing: a folder text goes on
 * as given. run_install later passes it to folder_text_problem before it looks at the disk, then
 * to folder_is_a_file_problem when a file has that name.
 */
#include "setup/install_request.h"

#include "base/field_reader.h"
#include "base/folder_text.h"
#include "base/text.h"
#include "base/windows_path.h"
#include "page/page_text.h"

namespace tessarine {

InstallRequest parse_install_request(std::string_view body, std::string_view default_install_dir,
                                     std::string_view default_boards_dir) {
    // Looks for the key in its quotes with :true right behind it, anywhere in the body. The
    // opening quote keeps "mydesktop" from turning on desktop; nothing is checked after true.
    auto flag = [&](std::string_view key) {
        std::string needle = "\"";
        needle.append(key).append("\":true");
        return body.find(needle) != std::string_view::npos;
    };
    // A field that is found but empty stays empty instead of taking the default, so that
    // folder_text_problem can refuse it.
    return InstallRequest{
        .install_dir = Path::from_text(
            extract_json_str_field(body, "installDir").value_or(std::string(default_install_dir))),
        .boards_dir = Path::from_text(
            extract_json_str_field(body, "boardsDir").value_or(std::string(default_boards_dir))),
        .desktop = flag("desktop"),
        .start_menu = flag("startMenu"),
        .launch = flag("launch"),
        .start_fresh = flag("startFresh"),
        .skip_registry = flag("skipRegistry"),
    };
}

std::optional<std::string> folder_text_problem(FolderField field, std::string_view text,
                                               assets::Language language) {
    const bool install = field == FolderField::install;
    if (text.empty()) {
        return std::string(assets::text(language, install ? assets::Text::reply_install_dir_empty
                                                          : assets::Text::reply_boards_dir_empty));
    }
    const Path path = Path::from_text(text);
    if (!is_full_windows_path(path)) {
        return text_with(language,
                         install ? assets::Text::reply_install_dir_not_full
                                 : assets::Text::reply_boards_dir_not_full,
                         "folder", text);
    }
    // The use decides which names pass: D:\%1\T is refused for the install folder and taken for
    // the boards folder.
    if (folder_text_fault(path.native(), install ? FolderUse::install : FolderUse::boards) ==
        FolderTextFault::none) {
        return std::nullopt;
    }
    return text_with(language,
                     install ? assets::Text::reply_install_dir_bad_name
                             : assets::Text::reply_boards_dir_bad_name,
                     "folder", text);
}

std::string folder_is_a_file_problem(FolderField field, std::string_view text,
                                     assets::Language language) {
    return text_with(language,
                     field == FolderField::install ? assets::Text::reply_install_dir_file
                                                   : assets::Text::reply_boards_dir_file,
                     "folder", text);
}

}  // namespace tessarine

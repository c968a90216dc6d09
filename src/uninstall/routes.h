// The uninstall API's route table.
#pragma once

#include <string>
#include <string_view>

namespace tessarine {

enum class UninstallRoute { page, icon, heartbeat, close, run, not_found };

UninstallRoute route_uninstall_request(std::string_view method, std::string_view target);

// The uninstall page with its markers filled: the version first, then the escaped boards folder.
std::string render_uninstall_page(std::string_view page, std::string_view boards_dir_text);

// Whether a run request asks for the boards to be deleted: the body holds "wipeDocs":true.
bool run_request_wipes(std::string_view body);

// {"ok":true,"wipeDocs":true|false}
std::string uninstall_reply_body(bool wipe);

}  // namespace tessarine

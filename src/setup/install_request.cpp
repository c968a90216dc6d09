#include "setup/install_request.h"

#include "base/text.h"

namespace tessarine {

InstallRequest parse_install_request(std::string_view body, std::string_view default_install_dir,
                                     std::string_view default_boards_dir) {
    auto flag = [&](std::string_view key) {
        return body.find("\"" + std::string(key) + "\":true") != std::string_view::npos;
    };
    return InstallRequest{
        .install_dir =
            extract_json_str_field(body, "installDir").value_or(std::string(default_install_dir)),
        .boards_dir =
            extract_json_str_field(body, "boardsDir").value_or(std::string(default_boards_dir)),
        .desktop = flag("desktop"),
        .start_menu = flag("startMenu"),
        .launch = flag("launch"),
        .start_fresh = flag("startFresh"),
        .skip_registry = flag("skipRegistry"),
    };
}

std::string install_success_body(bool launched) {
    return std::string("{\"ok\":true,\"launched\":") + (launched ? "true" : "false") + "}";
}

std::string install_failure_body(std::string_view error_text) {
    return "{\"ok\":false,\"error\":" + serde_json_string(error_text) + "}";
}

}  // namespace tessarine

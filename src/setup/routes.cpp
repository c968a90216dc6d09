#include "setup/routes.h"

#include "storage/text.h"

namespace tessarine {

SetupRoute route_setup_request(std::string_view method, std::string_view target) {
    if (method == "GET" && target == "/") return SetupRoute::page;
    if (method == "GET" && target == "/tessarine_icon.png") return SetupRoute::icon;
    if (method == "POST" && target == "/api/setup/scan") return SetupRoute::scan;
    if (method == "POST" && target == "/api/setup/pick-folder") return SetupRoute::pick_folder;
    if (method == "POST" && target == "/api/setup/install") return SetupRoute::install;
    if (target.starts_with("/api/setup/heartbeat")) return SetupRoute::heartbeat;
    if (target.starts_with("/api/setup/close")) return SetupRoute::close;
    return SetupRoute::not_found;
}

bool setup_close_stops(std::string_view target, std::chrono::steady_clock::duration since_start) {
    return target.find("explicit=1") != std::string_view::npos ||
           since_start > std::chrono::seconds(3);
}

std::string render_setup_page(std::string_view page, std::string_view install_dir_text,
                              std::string_view boards_dir_text) {
    std::string text = replace_all(page, "__VERSION__", kVersion);
    text = replace_all(text, "__INSTALL_DIR__", html_escape_attr(install_dir_text));
    return replace_all(text, "__BOARDS_DIR__", html_escape_attr(boards_dir_text));
}

}  // namespace tessarine

#include "setup/routes.h"

#include "base/product.h"
#include "base/text.h"
#include "setup/folder_picker.h"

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
    std::string text = replace_all(page, "__VERSION__", product::kVersion.text());
    text = replace_all(text, "__INSTALL_DIR__", html_escape_attr(install_dir_text));
    return replace_all(text, "__BOARDS_DIR__", html_escape_attr(boards_dir_text));
}

void dispatch_setup_request(const ParsedRequest& request, Responder& out, SetupWork& work,
                            StopFlag& stop) {
    switch (route_setup_request(request.method, request.target)) {
        case SetupRoute::page:
            out.write(html_reply(work.page()));
            return;
        case SetupRoute::icon:
            write_image_reply(out, work.image());
            return;
        case SetupRoute::scan:
            out.write(json_reply(work.scan(request.body)));
            return;
        case SetupRoute::pick_folder:
            out.write(json_reply(pick_folder_reply_body(work.pick_folder())));
            return;
        case SetupRoute::install:
            out.write(work.install(request.body));
            return;
        case SetupRoute::heartbeat:
            out.write(kFixedJsonReply);
            return;
        case SetupRoute::close:
            out.write(kFixedCloseReply);
            if (setup_close_stops(request.target, work.session_age())) stop.exchange(true);
            return;
        case SetupRoute::not_found:
            out.write(kFixed404Reply);
            return;
    }
}

}  // namespace tessarine

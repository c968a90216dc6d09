#include "uninstall/routes.h"

#include "base/html_escape.h"
#include "base/json_string.h"
#include "base/product.h"
#include "base/text.h"

namespace tessarine {

UninstallRoute route_uninstall_request(std::string_view method, std::string_view target) {
    using namespace product;
    if (method == "GET" && target == kPageRoute.text()) return UninstallRoute::page;
    if (method == "GET" && target == kIconRoute.text()) return UninstallRoute::icon;
    if (target.starts_with(kUninstallHeartbeatRoute.text())) return UninstallRoute::heartbeat;
    if (target.starts_with(kUninstallCloseRoute.text())) return UninstallRoute::close;
    if (method == "POST" && target == kUninstallRunRoute.text()) return UninstallRoute::run;
    return UninstallRoute::not_found;
}

std::string render_uninstall_page(std::string_view page, std::string_view boards_dir_text) {
    std::string text = replace_all(page, "__VERSION__", product::kVersion.text());
    return replace_all(text, "__BOARDS_DIR__", html_escape_attr(boards_dir_text));
}

bool run_request_wipes(std::string_view body) {
    return body.find("\"wipeDocs\":true") != std::string_view::npos;
}

std::string uninstall_reply_body(bool wipe, const UninstallOutcome& outcome) {
    std::string body = std::string("{\"ok\":true,\"wipeDocs\":") + (wipe ? "true" : "false");
    if (const std::optional<WipeReport>& report = outcome.boards) {
        body += std::string(",\"boards\":{\"used\":") + (report->folder_used ? "true" : "false") +
                ",\"deleted\":" + std::to_string(report->deleted) +
                ",\"kept\":" + std::to_string(report->kept) +
                ",\"notDeleted\":" + std::to_string(report->not_deleted) + "}";
    }
    if (const std::vector<std::string>& in_use = outcome.in_use; !in_use.empty()) {
        body += ",\"inUse\":[";
        for (std::size_t i = 0; i < in_use.size(); ++i) {
            body += (i == 0 ? "" : ",") + serde_json_string(in_use[i]);
        }
        body += "]";
    }
    return body + "}";
}

void dispatch_uninstall_request(const ParsedRequest& request, Responder& out, UninstallWork& work,
                                StopFlag& stop, PagePresence& presence) {
    switch (route_uninstall_request(request.method, request.target)) {
        case UninstallRoute::page:
            out.write(html_reply(work.page()));
            return;
        case UninstallRoute::icon:
            write_image_reply(out, work.image());
            return;
        case UninstallRoute::heartbeat:
            presence.heard_heartbeat(request.target);
            out.write(kFixedJsonReply);
            return;
        case UninstallRoute::close:
            out.write(kFixedCloseReply);
            stop.exchange(true);
            return;
        case UninstallRoute::run: {
            bool wipe = run_request_wipes(request.body);
            out.write(json_reply(uninstall_reply_body(wipe, work.uninstall(wipe))));
            return;
        }
        case UninstallRoute::not_found:
            out.write(kFixed404Reply);
            return;
    }
}

}  // namespace tessarine

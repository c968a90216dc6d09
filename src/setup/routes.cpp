/*
 * Turns a setup request into a reply. The dispatch picks a route from method and target, lets
 * SetupWork do whatever reads or changes the machine, and wraps the result in a JSON, page, image
 * or fixed reply. The parsing, deciding and formatting helpers keep no state; what outlasts a
 * request is in the work, the stop flag and the page presence passed in.
 */
#include "setup/routes.h"

#include "base/field_reader.h"
#include "base/html_escape.h"
#include "base/json_string.h"
#include "base/product.h"
#include "base/text.h"
#include "setup/folder_picker.h"

namespace tessarine {

SetupRoute route_setup_request(std::string_view method, std::string_view target) {
    using namespace product;
    if (method == "GET" && target == kPageRoute.text()) return SetupRoute::page;
    if (method == "GET" && target == kIconRoute.text()) return SetupRoute::icon;
    if (method == "POST" && target == kSetupScanRoute.text()) return SetupRoute::scan;
    if (method == "POST" && target == kSetupPickFolderRoute.text()) return SetupRoute::pick_folder;
    if (method == "POST" && target == kSetupInstallRoute.text()) return SetupRoute::install;
    // Tested only after the exact routes have failed. The method is ignored and the rest of the
    // target is free, so "/api/setup/heartbeat?t=1" matches.
    if (target.starts_with(kSetupHeartbeatRoute.text())) return SetupRoute::heartbeat;
    if (target.starts_with(kSetupCloseRoute.text())) return SetupRoute::close;
    return SetupRoute::not_found;
}

bool setup_close_stops(std::string_view target, std::chrono::steady_clock::duration since_start) {
    // The comparison is strict: at exactly three seconds a close without the marker does not stop
    // the session.
    return target.find("explicit=1") != std::string_view::npos ||
           since_start > std::chrono::seconds(3);
}

std::string render_setup_page(std::string_view page, std::string_view install_dir_text,
                              std::string_view boards_dir_text) {
    // The order shows in the result: a version marker inside a folder name stays as typed because
    // this pass is already over, while a boards marker inside the install folder is filled by the
    // last pass.
    std::string text = replace_all(page, "__VERSION__", product::kVersion.text());
    text = replace_all(text, "__INSTALL_DIR__", html_escape_attr(install_dir_text));
    return replace_all(text, "__BOARDS_DIR__", html_escape_attr(boards_dir_text));
}

std::optional<std::string> scan_request_folder(std::string_view body) {
    std::optional<std::string> folder = extract_json_str_field(body, "path");
    // A missing field and an empty one become the same answer, so the caller has a single case
    // that counts nothing.
    if (!folder || folder->empty()) return std::nullopt;
    return folder;
}

std::string scan_reply_body(std::uint64_t count) {
    return "{\"count\":" + std::to_string(count) + "}";
}

std::string install_success_body(bool launched, std::string_view missing) {
    std::string body = std::string("{\"ok\":true,\"launched\":") + (launched ? "true" : "false");
    // The field is left out when nothing is missing, rather than sent empty. serde_json_string
    // adds the quotes and escapes.
    if (!missing.empty()) body += ",\"missing\":" + serde_json_string(missing);
    return body + "}";
}

std::string install_failure_body(std::string_view error_text) {
    return "{\"ok\":false,\"error\":" + serde_json_string(error_text) + "}";
}

std::string install_reply(const InstallAnswer& answer) {
    // A failure decides alone: launched and missing are not looked at when it is set.
    if (answer.failure) return json_error_reply(install_failure_body(*answer.failure));
    return json_reply(install_success_body(answer.launched, answer.missing));
}

void dispatch_setup_request(const ParsedRequest& request, Responder& out, SetupWork& work,
                            StopFlag& stop, PagePresence& presence) {
    switch (route_setup_request(request.method, request.target)) {
        case SetupRoute::page:
            out.write(html_reply(work.page()));
            return;
        case SetupRoute::icon:
            write_image_reply(out, work.image());
            return;
        case SetupRoute::scan: {
            std::optional<std::string> folder = scan_request_folder(request.body);
            // Without a folder the work is not asked at all and the count is 0.
            out.write(json_reply(scan_reply_body(folder ? work.count_boards(*folder) : 0)));
            return;
        }
        case SetupRoute::pick_folder:
            out.write(json_reply(pick_folder_reply_body(work.pick_folder())));
            return;
        case SetupRoute::install: {
            // These fill in for folder fields that the body lacks, so they are fetched before it
            // is parsed.
            const ProposedFolders& proposed = work.proposed_folders();
            out.write(install_reply(work.install(
                parse_install_request(request.body, proposed.install_dir, proposed.boards_dir))));
            return;
        }
        case SetupRoute::heartbeat:
            // Gets the whole target, with any query string the page added.
            presence.heard_heartbeat(request.target);
            out.write(kFixedJsonReply);
            return;
        case SetupRoute::close:
            // A close that does not end the session (the unload beacon of a reload) still means
            // that this page is going.
            presence.heard_leaving();
            out.write(kFixedCloseReply);
            // The reply is written before the flag is set, so the page gets its answer even when
            // this close ends the session. The flag is only ever raised here; a close that does
            // not stop leaves it as it was.
            if (setup_close_stops(request.target, work.session_age())) stop.exchange(true);
            return;
        case SetupRoute::not_found:
            out.write(kFixed404Reply);
            return;
    }
}

}  // namespace tessarine

// The uninstall API's route table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "page/page_presence.h"
#include "server/http.h"
#include "server/reply.h"
#include "server/serve_loop.h"
#include "uninstall/wipe_report.h"

namespace tessarine {

enum class UninstallRoute { page, icon, heartbeat, close, run, not_found };

UninstallRoute route_uninstall_request(std::string_view method, std::string_view target);

// The uninstall page with its markers filled: the version first, then the escaped boards folder.
std::string render_uninstall_page(std::string_view page, std::string_view boards_dir_text);

// Whether a run request asks for the boards to be deleted: the body holds "wipeDocs":true.
bool run_request_wipes(std::string_view body);

// What an uninstall did, as the page hears of it.
struct UninstallOutcome {
    std::vector<std::string> in_use;   // the program's files that were in use and stay in place
    std::optional<WipeReport> boards;  // what a wipe did, counted; nothing when boards were kept
};

// {"ok":true,"wipeDocs":true|false}; with a wipe's report its counts as
// ,"boards":{"used":true,"deleted":12,"kept":3,"notDeleted":0}; and when files of the program
// were in use and stay in place, their paths as ,"inUse":["C:\\...",...] before the closing brace.
std::string uninstall_reply_body(bool wipe, const UninstallOutcome& outcome = {});

// What stands behind the uninstall routes: the page, the product image and the uninstall itself.
class UninstallWork {
public:
    virtual ~UninstallWork() = default;
    virtual std::string page() = 0;  // the filled uninstall page
    virtual std::span<const char> image() = 0;
    virtual UninstallOutcome uninstall(bool wipe) = 0;
};

// Answers one request by the route table; a close sets stop at once, with no grace. Heartbeats
// tell `presence` what the page says of itself.
void dispatch_uninstall_request(const ParsedRequest& request, Responder& out, UninstallWork& work,
                                StopFlag& stop, PagePresence& presence);

}  // namespace tessarine

// The setup API's route table and the rules around it, apart from the work behind the routes.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "page/page_presence.h"
#include "server/http.h"
#include "server/reply.h"
#include "server/serve_loop.h"
#include "setup/install_request.h"

namespace tessarine {

enum class SetupRoute { page, icon, scan, pick_folder, install, heartbeat, close, not_found };

// Exact targets for the working routes (a query string defeats them, a wrong method falls
// through), then the heartbeat and close prefixes for any method, then not found.
SetupRoute route_setup_request(std::string_view method, std::string_view target);

// Whether a close request ends the session: always with "explicit=1" in its target, otherwise only
// once the session is more than three seconds old (the page's unload beacon during a reload).
bool setup_close_stops(std::string_view target, std::chrono::steady_clock::duration since_start);

// The setup page with its markers filled: the version, then the escaped install folder, then the
// escaped boards folder, each pass over the result of the one before.
std::string render_setup_page(std::string_view page, std::string_view install_dir_text,
                              std::string_view boards_dir_text);

// The folder a scan request names: its "path" string field, when there is one and it is not
// empty. Nothing otherwise, and such a request counts no boards.
std::optional<std::string> scan_request_folder(std::string_view body);

// {"count":N}
std::string scan_reply_body(std::uint64_t count);

// {"ok":true,"launched":...}, with "missing" and the sentence that names what the install could
// not make, when there is one.
std::string install_success_body(bool launched, std::string_view missing = {});
std::string install_failure_body(std::string_view error_text);

// An install as the page hears of it: done, with the request's launch flag and the sentence that
// names what it could not make (empty when everything is there), or stopped at a step, with the
// words the page shows (a plain sentence, or the system's).
struct InstallAnswer {
    std::optional<std::string> failure;
    bool launched = false;
    std::string missing{};
};

// The page's reply for an install: 200 with {"ok":true,"launched":...} and, when something is
// missing, "missing"; or 500 with the words.
std::string install_reply(const InstallAnswer& answer);

// The folders the page proposes; an install request without a folder field takes them.
struct ProposedFolders {
    std::string install_dir;
    std::string boards_dir;
};

// What stands behind the setup routes: the page, the product image and the work that reads or
// changes the machine. The session gives the real ones; the route dispatch, which reads the
// requests and writes the replies, is the same for all.
class SetupWork {
public:
    virtual ~SetupWork() = default;
    virtual std::string page() = 0;  // the filled setup page
    virtual std::span<const char> image() = 0;
    virtual std::uint64_t count_boards(std::string_view folder_text) = 0;
    virtual std::string pick_folder() = 0;  // what the folder dialog wrote
    virtual const ProposedFolders& proposed_folders() = 0;
    virtual InstallAnswer install(const InstallRequest& request) = 0;
    virtual Clock::duration session_age() = 0;
};

// Answers one request by the route table, with the fixed replies for the heartbeat, the close and
// an unknown route; a close that ends the session sets stop. Heartbeats and closes tell `presence`
// what the page says of itself.
void dispatch_setup_request(const ParsedRequest& request, Responder& out, SetupWork& work,
                            StopFlag& stop, PagePresence& presence);

}  // namespace tessarine

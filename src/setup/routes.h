// The setup API's route table and the rules around it, apart from the work behind the routes.
#pragma once

#include <chrono>
#include <span>
#include <string>
#include <string_view>

#include "server/http.h"
#include "server/reply.h"
#include "server/serve_loop.h"

namespace tessarine {

enum class SetupRoute { page, icon, scan, pick_folder, install, heartbeat, close, not_found };

// Exact targets for the five working routes (a query string defeats them, a wrong method falls
// through), then the heartbeat and close prefixes for any method, then not found.
SetupRoute route_setup_request(std::string_view method, std::string_view target);

// Whether a close request ends the session: always with "explicit=1" in its target, otherwise only
// once the session is more than three seconds old (the page's unload beacon during a reload).
bool setup_close_stops(std::string_view target, std::chrono::steady_clock::duration since_start);

// The setup page with its markers filled: the version, then the escaped install folder, then the
// escaped boards folder, each pass over the result of the one before.
std::string render_setup_page(std::string_view page, std::string_view install_dir_text,
                              std::string_view boards_dir_text);

// What stands behind the setup routes: the page, the product image and the work that reads or
// changes the machine. The session gives the real ones; the route dispatch is the same for all.
class SetupWork {
public:
    virtual ~SetupWork() = default;
    virtual std::string page() = 0;  // the filled setup page
    virtual std::span<const char> image() = 0;
    virtual std::string scan(std::string_view body) = 0;     // the scan reply's JSON
    virtual std::string pick_folder() = 0;                   // what the folder dialog wrote
    virtual std::string install(std::string_view body) = 0;  // the whole install reply
    virtual Clock::duration session_age() = 0;
};

// Answers one request by the route table, with the fixed replies for the heartbeat, the close and
// an unknown route; a close that ends the session sets stop.
void dispatch_setup_request(const ParsedRequest& request, Responder& out, SetupWork& work,
                            StopFlag& stop);

}  // namespace tessarine

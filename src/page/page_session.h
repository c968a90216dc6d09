// What both pages' sessions do around their routes: one page per user, the loopback listener,
// the page shown in its window (or the port written to a file), and the serving until the page
// closes the session or goes away.
#pragma once

#include <functional>
#include <optional>

#include "base/path.h"
#include "host/machine.h"
#include "page/page_kind.h"
#include "page/page_presence.h"
#include "server/http.h"
#include "server/reply.h"
#include "server/serve_loop.h"

namespace tessarine {

// What a session serves: the setup's or the uninstall's routes and the work behind them.
class PageSite {
public:
    virtual ~PageSite() = default;
    // The session holds the page's lock (or, with a port file, needs none), and nothing is bound
    // yet. `release_lock` lets a later start take the lock while the session goes on; it is empty
    // when there is no lock. False ends the session quietly.
    virtual bool locked(std::function<void()> release_lock) = 0;
    // The page is shown and the loop starts serving, at `start`.
    virtual void started(Clock::time_point start) = 0;
    // Answers one request; a close that ends the session sets `stop`. Heartbeats and closes tell
    // `presence` what the page says of itself.
    virtual void answer(const ParsedRequest& request, Responder& out, StopFlag& stop,
                        PagePresence& presence) = 0;
    // The loop has ended; the lock is still held.
    virtual void ended() = 0;
};

struct PageSessionOptions {
    PageKind kind = PageKind::setup;
    // With a port file, no window is opened and no lock is taken: the port goes into the file and
    // the idle rule is off.
    std::optional<Path> port_file;
};

// The session of one page. A start while another page is open shows that page and ends here (or
// takes it over, page/page_lock.h); without a listener there is no page to show, and the session
// ends quietly. False when the page's window could not be watched and nothing was served.
[[nodiscard]] bool run_page_session(host::Machine& machine, const PageSessionOptions& options,
                                    PageSite& site);

}  // namespace tessarine

#include "page/page_session.h"

#include <string>

#include "host/log.h"
#include "host/socket.h"
#include "page/address.h"
#include "page/app_window.h"
#include "page/page_lock.h"
#include "page/session_key.h"

namespace tessarine {
namespace {

// Each page's window, as Edge's argument: wide enough for its longest texts.
std::string_view window_size(PageKind kind) {
    return kind == PageKind::setup ? "--window-size=560,640" : "--window-size=540,520";
}

}  // namespace

bool run_page_session(host::Machine& machine, const PageSessionOptions& options,
                      PageSite& site) {
    // One page per user, whether setup's or the uninstall's: a start while another page is open
    // shows that page instead. The lock is held until the session has ended, also through what
    // the site does then. A session for a port file shows no page and takes no lock.
    std::optional<PageLock> lock;
    std::function<void()> release;
    if (!options.port_file) {
        lock = take_page_lock(machine, options.kind);
        if (!lock) return true;
        release = [&lock] { lock->release(); };
    }
    if (!site.locked(release)) return true;

    // The page's address carries the session's key, and every request to the session but the
    // product image's must carry it too: no other program of this machine, nor a web page, can
    // reach the routes. A session for a port file is driven by whoever asked for the file.
    std::string key;
    if (!options.port_file) {
        host::Result<std::string> made = make_session_key();
        if (!made) {
            host::log_step("session key", made.error());
            return true;
        }
        key = std::move(*made);
    }

    // Without a listener there is no page to show; the session ends quietly, with status 0.
    host::Result<std::unique_ptr<Listener>> bound = host::bind_loopback_listener();
    if (!bound) return true;
    Listener& listener = **bound;

    if (options.port_file) {
        // Whoever asked for the port file waits for it; there is nobody else to tell.
        (void)machine.files.write(*options.port_file, std::to_string(listener.port()));
    } else {
        PageShown shown = show_in_app_window(machine, page_address(listener.port(), key),
                                             window_size(options.kind));
        if (!shown.ok) return false;
        // A later start finds this session by its port and its window, or its page in the
        // browser.
        PageOwner owner = this_page_owner(options.kind);
        owner.port = listener.port();
        owner.browser_process_id = shown.browser_process_id;
        owner.default_browser = shown.default_browser;
        owner.key = key;
        lock->announce(owner);
    }

    const Clock::time_point start = Clock::now();
    site.started(start);
    StopFlag stop{false};
    PagePresence presence;
    ServeOptions serve{
        .idle_rule = !options.port_file, .start = start, .presence = &presence, .key = key};
    serve_loop(listener, stop, serve, [&](const ParsedRequest& request, Responder& out) {
        site.answer(request, out, stop, presence);
    });
    site.ended();
    return true;
}

}  // namespace tessarine

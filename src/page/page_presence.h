// What the page last said of itself, for the idle rule. A browser wakes the timers of a page that
// has been hidden for a while (a minimised window, a tab in the background) about once a minute,
// so a hidden page's heartbeats come far apart: the session waits longer for them. A page that is
// going away says so too, and the session then waits no longer than for a page in view.
#pragma once

#include <chrono>
#include <string_view>

#include "server/serve_loop.h"

namespace tessarine {

// Three of a hidden page's throttled wake-ups, about a minute apart.
inline constexpr std::chrono::seconds kIdleWhileHidden{180};

class PagePresence final : public QuietLimit {
public:
    // A heartbeat's target: "hidden=1" in it says that the page is hidden, "gone=1" that it is
    // being unloaded; any other heartbeat comes from a page in view.
    void heard_heartbeat(std::string_view target);
    // The page is being unloaded. A hidden page's heartbeat that arrives after this (it may have
    // been sent just before) is not taken for a page still there; only one from a page in view,
    // as a reloaded page sends, is.
    void heard_leaving();

    // How long the session waits after the last connection before its idle rule ends it.
    [[nodiscard]] std::chrono::seconds quiet_limit() const override {
        return hidden_ ? kIdleWhileHidden : kIdleAfterConnection;
    }

private:
    bool hidden_ = false;
    bool left_ = false;
};

}  // namespace tessarine

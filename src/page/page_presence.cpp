/*
 * Keeps the two flags behind the quiet limit up to date from what the page sends.
 */
#include "page/page_presence.h"

namespace tessarine {

void PagePresence::heard_heartbeat(std::string_view target) {
    // Looked for first, so that it wins over hidden=1 in the same target.
    if (target.find("gone=1") != std::string_view::npos) return heard_leaving();
    if (target.find("hidden=1") != std::string_view::npos) {
        hidden_ = !left_;
        return;
    }
    hidden_ = false;
    left_ = false;
}

void PagePresence::heard_leaving() {
    hidden_ = false;
    left_ = true;
}

}  // namespace tessarine

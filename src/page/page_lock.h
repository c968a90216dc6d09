// One page per user at a time: a session that shows a page holds a named mutex for its life, and
// a second start that finds it held gives way to the open page, unless it is a newer setup, which
// takes over (page/page_owner.h).
#pragma once

#include <optional>
#include <string_view>

#include "host/machine.h"
#include "host/named_mutex.h"
#include "host/shared_block.h"
#include "page/page_kind.h"
#include "page/page_owner.h"

namespace tessarine {

class PageLock {
public:
    // The lock named after `localappdata`, or nothing when another session holds it. A lock that
    // cannot be made for any other reason is taken as free (an empty lock): a second page is
    // better than none.
    [[nodiscard]] static std::optional<PageLock> take(std::wstring_view localappdata);

    // Lets the next start take the lock while this session goes on.
    void release();

    // Tells later starts who holds the lock; called again as the port and the browser are known.
    // Best effort: a block that cannot be made leaves later starts to take this for an older build.
    void announce(const PageOwner& owner);

private:
    PageLock(host::NamedMutex mutex, std::wstring owner_name)
        : mutex_(std::move(mutex)), owner_name_(std::move(owner_name)) {}
    std::optional<host::NamedMutex> mutex_;  // empty once released
    std::wstring owner_name_;
    std::optional<host::SharedBlock> owner_;  // the block of page_owner_name, once announced
};

// This PageOwner for the running program: its version, program file and process, no port yet.
[[nodiscard]] PageOwner this_page_owner(PageKind kind);

// This user's lock (named after LOCALAPPDATA), for a session about to show a page. When another
// session holds it and answer_held_lock says to take over, that session is asked to close (its
// close route and its page window), and the lock is waited for, about fifteen seconds at most.
// Otherwise, or when the wait runs out, the open session's window is brought to the front, if it
// shows up within about three seconds, and there is nothing: the start has nothing more to do.
[[nodiscard]] std::optional<PageLock> take_page_lock(host::Machine& machine, PageKind kind);

}  // namespace tessarine

// One page per user at a time: a session that shows a page holds a named mutex for its life, and
// a second start that finds it held gives way to the open page.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessarine::host {

// "Local\" (the logon session's namespace), the product's lock name and a hash of this user's
// LOCALAPPDATA in 16 hexadecimal digits, so that two users, or two test profiles of one user,
// never share a lock. The path is taken without regard to ASCII letter case, with either slash,
// and without separators at its end, as Windows takes a folder name.
std::wstring page_lock_name(std::wstring_view localappdata);

class PageLock {
public:
    // The lock named after `localappdata`, or nothing when another session holds it. A lock that
    // cannot be made for any other reason is taken as free (an empty lock): a second page is
    // better than none.
    [[nodiscard]] static std::optional<PageLock> take(std::wstring_view localappdata);

    // Lets the next start take the lock while this session goes on.
    void release() { mutex_.reset(); }

private:
    // The mutex lives as long as a handle to it is open; closing ours is what frees the name.
    struct CloseMutex {
        void operator()(void* mutex) const;
    };
    explicit PageLock(void* mutex) : mutex_(mutex) {}
    std::unique_ptr<void, CloseMutex> mutex_;  // the mutex's handle, empty once released
};

// This user's lock (named after LOCALAPPDATA), for a session about to show a page. When another
// session holds it, that session's window is brought to the front instead, if it shows up within
// about three seconds, and there is nothing: the start has nothing more to do.
[[nodiscard]] std::optional<PageLock> take_page_lock();

}  // namespace tessarine::host

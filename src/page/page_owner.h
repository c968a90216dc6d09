// What the session that holds the one-page lock tells a later start about itself, and what that
// start makes of it: a newer setup takes over an older one's page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/product_stamp.h"
#include "page/page_kind.h"

namespace tessarine {

// What a session that holds the lock tells a later start about itself, in a small named memory
// block beside the lock: which program it is and how to ask it to close.
struct PageOwner {
    std::string version;  // the product version it was built as, at most 31 bytes
    // Its program file's volume and file index, so that a start from another file (another copy
    // of the same version) can tell.
    std::uint32_t program_volume = 0;
    std::uint64_t program_index = 0;
    std::uint32_t process_id = 0;
    std::uint32_t browser_process_id = 0;  // the Edge that shows its page; 0 while none
    std::uint16_t port = 0;                // its loopback server; 0 until it listens
    PageKind kind = PageKind::setup;       // which page it shows
    // Its page is a tab of the user's default browser (no Edge), which has no window of the
    // product's to bring to the front: a start that gives way opens the page's address there.
    bool default_browser = false;
    // The session key that its page's address carries, at most 31 characters; empty for a build
    // from before the key.
    std::string key;
    bool operator==(const PageOwner&) const = default;
};

// The block's name: the lock's name followed by "-owner".
std::wstring page_owner_name(std::wstring_view localappdata);

// The block's bytes: a marker, the fields in a fixed little-endian layout, the version text
// padded with zeros, then the key text padded with zeros. kPageOwnerBytes long; a build from
// before the key wrote only the first kEarlierPageOwnerBytes, and reads only those of a block.
inline constexpr std::size_t kPageOwnerBytes = 96;
inline constexpr std::size_t kEarlierPageOwnerBytes = 64;
std::string encode_page_owner(const PageOwner& owner);
// Nothing for bytes that are not such a block (neither size, no marker, a version or a key
// without its end). An earlier build's block has no key.
std::optional<PageOwner> decode_page_owner(std::string_view bytes);


enum class HeldLockAnswer {
    give_way,   // bring the open page to the front and end
    take_over,  // ask the holder to close, then show this start's own page
};

// What a start does that finds the lock held by `holder` (nothing when the holder tells nothing:
// a build from before the block). A newer setup takes over an older one's page, and so does the
// same version started from another file; the same program only raises its open page, and an
// older one gives way to a newer page.
HeldLockAnswer answer_held_lock(const PageOwner& mine, const std::optional<PageOwner>& holder);

// The request that asks the holder's session to close through its own close route, with its key
// when it has one.
std::string page_close_request(const PageOwner& holder);

}  // namespace tessarine

#include "page/page_owner.h"

#include "base/product.h"
#include "page/address.h"
#include "page/page_lock_name.h"

namespace tessarine {

namespace {

constexpr std::string_view kOwnerMarker = "TSPO";
constexpr std::size_t kVersionOffset = 32;  // the version text's bytes, up to the key's
constexpr std::size_t kVersionRoom = kEarlierPageOwnerBytes - kVersionOffset;
constexpr std::size_t kKeyOffset = kEarlierPageOwnerBytes;  // the key text's, up to the end
constexpr std::size_t kKeyRoom = kPageOwnerBytes - kKeyOffset;

// The zero-ended text of `room` bytes at `at`; nothing without its end.
std::optional<std::string> get_text(std::string_view bytes, std::size_t at, std::size_t room) {
    std::string_view text = bytes.substr(at, room);
    std::size_t end = text.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(text.substr(0, end));
}

void put(std::string& bytes, std::size_t at, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t get(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

}  // namespace

std::wstring page_owner_name(std::wstring_view localappdata) {
    return page_lock_name(localappdata) + L"-owner";
}

// Layout: 0 marker "TSPO", 4 process id, 8 browser process id, 12 port, 14 flags (bit 0: the
// uninstall page, bit 1: the page in the default browser), 16 program volume, 20 program index
// (8 bytes), 28 unused, 32 version text, 64 key text.
std::string encode_page_owner(const PageOwner& owner) {
    std::string bytes(kPageOwnerBytes, '\0');
    bytes.replace(0, kOwnerMarker.size(), kOwnerMarker);
    put(bytes, 4, owner.process_id, 4);
    put(bytes, 8, owner.browser_process_id, 4);
    put(bytes, 12, owner.port, 2);
    put(bytes, 14, (owner.kind == PageKind::uninstall ? 1 : 0) | (owner.default_browser ? 2 : 0),
        2);
    put(bytes, 16, owner.program_volume, 4);
    put(bytes, 20, owner.program_index, 8);
    std::string_view version = std::string_view(owner.version).substr(0, kVersionRoom - 1);
    bytes.replace(kVersionOffset, version.size(), version);
    std::string_view key = std::string_view(owner.key).substr(0, kKeyRoom - 1);
    bytes.replace(kKeyOffset, key.size(), key);
    return bytes;
}

std::optional<PageOwner> decode_page_owner(std::string_view bytes) {
    const bool earlier = bytes.size() == kEarlierPageOwnerBytes;
    if ((!earlier && bytes.size() < kPageOwnerBytes) || !bytes.starts_with(kOwnerMarker)) {
        return std::nullopt;
    }
    std::optional<std::string> version = get_text(bytes, kVersionOffset, kVersionRoom);
    std::optional<std::string> key =
        earlier ? std::string() : get_text(bytes, kKeyOffset, kKeyRoom);
    if (!version || !key) return std::nullopt;
    PageOwner owner;
    owner.version = std::move(*version);
    owner.key = std::move(*key);
    owner.process_id = static_cast<std::uint32_t>(get(bytes, 4, 4));
    owner.browser_process_id = static_cast<std::uint32_t>(get(bytes, 8, 4));
    owner.port = static_cast<std::uint16_t>(get(bytes, 12, 2));
    owner.kind = (get(bytes, 14, 2) & 1) != 0 ? PageKind::uninstall : PageKind::setup;
    owner.default_browser = (get(bytes, 14, 2) & 2) != 0;
    owner.program_volume = static_cast<std::uint32_t>(get(bytes, 16, 4));
    owner.program_index = get(bytes, 20, 8);
    return owner;
}

HeldLockAnswer answer_held_lock(const PageOwner& mine, const std::optional<PageOwner>& holder) {
    if (!holder) return HeldLockAnswer::take_over;
    int order = compare_versions(holder->version, mine.version);
    if (order < 0) return HeldLockAnswer::take_over;
    if (order > 0) return HeldLockAnswer::give_way;
    bool same_file = holder->program_volume == mine.program_volume &&
                     holder->program_index == mine.program_index;
    return same_file ? HeldLockAnswer::give_way : HeldLockAnswer::take_over;
}

std::string page_close_request(const PageOwner& holder) {
    const std::string target = holder.kind == PageKind::uninstall
                                   ? std::string(product::kUninstallCloseRoute.text())
                                   : std::string(product::kSetupCloseRoute.text()) + "?explicit=1";
    const std::string key =
        holder.key.empty() ? std::string() : "X-Tessarine-Key: " + holder.key + "\r\n";
    return "POST " + target + " HTTP/1.1\r\nHost: " + loopback_host(holder.port) + "\r\n" + key +
           "Content-Length: 0\r\nConnection: close\r\n\r\n";
}

}  // namespace tessarine

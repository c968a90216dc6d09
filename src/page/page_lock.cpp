#include "page/page_lock.h"

#include <chrono>
#include <thread>

#include "base/product.h"
#include "host/log.h"
#include "host/socket.h"
#include "host/system.h"
#include "page/address.h"
#include "page/app_window.h"
#include "page/page_lock_name.h"

namespace tessarine {
namespace {

using namespace std::chrono_literals;

// How long a start waits for a holder to say who it is (it announces right after it took the lock,
// and its port once it listens), and then for the lock once it asked the holder to close: a setup
// page in the middle of an install answers only when the install is done.
constexpr auto kOwnerWait = 2s;
constexpr auto kTakeOverWait = 15s;
constexpr auto kPoll = 50ms;

// The block as it is now; read twice alike, so that a block being written is never taken.
std::optional<PageOwner> read_page_owner(const std::wstring& name) {
    // A block of a build from before the key is shorter, and a view of more than it holds fails.
    std::optional<host::SharedBlockReader> block =
        host::SharedBlockReader::open(name, kPageOwnerBytes);
    if (!block) block = host::SharedBlockReader::open(name, kEarlierPageOwnerBytes);
    if (!block) return std::nullopt;
    std::optional<PageOwner> owner;
    for (int attempt = 0; attempt < 5 && !owner; ++attempt) {
        std::string first = block->read();
        std::string second = block->read();
        if (first == second) owner = decode_page_owner(first);
    }
    return owner;
}

// The holder's block once it names the holder's port, or what it says by the end of the wait.
std::optional<PageOwner> wait_for_page_owner(const std::wstring& name) {
    std::optional<PageOwner> owner;
    for (auto until = std::chrono::steady_clock::now() + kOwnerWait;;) {
        owner = read_page_owner(name);
        if ((owner && owner->port != 0) || std::chrono::steady_clock::now() >= until) return owner;
        std::this_thread::sleep_for(kPoll);
    }
}

std::string owner_text(const std::optional<PageOwner>& owner) {
    if (!owner) return "a session that does not say its version";
    return std::string(owner->kind == PageKind::uninstall ? "uninstall" : "setup") +
           " page of version " + owner->version + ", process " + std::to_string(owner->process_id);
}

// Asks the holder to end: through its close route when its port is known, and by closing its page
// window, which also makes a page that was open before the block existed send its own close.
void ask_to_close(const std::optional<PageOwner>& holder) {
    if (holder && holder->port != 0) {
        host::log_step("ask the open page to close",
                       host::send_loopback_request(holder->port, page_close_request(*holder)),
                       "sent");
    }
    std::optional<std::uint32_t> browser;
    if (holder && holder->browser_process_id != 0) browser = holder->browser_process_id;
    const int asked = close_page_windows(browser);
    host::log_step("close the open page's window", std::to_string(asked) + " asked");
}

// Shows the holder's page again: a tab of the default browser is opened there once more, at the
// address made from the holder's port and key (so always a loopback address of the session's own
// form);
// an app window is brought to the front, when it shows up within about three seconds.
void show_open_page(host::Shell& shell, const std::optional<PageOwner>& holder) {
    if (holder && holder->default_browser && holder->port != 0) {
        // The log names the server, never the key.
        host::log_step("show the open page " + loopback_address(holder->port),
                       shell.open_address(page_address(holder->port, holder->key)),
                       "opened in the default browser");
        return;
    }
    (void)bring_app_window_to_front();
}

}  // namespace

std::optional<PageLock> PageLock::take(std::wstring_view localappdata) {
    std::optional<host::NamedMutex> mutex = host::NamedMutex::take(page_lock_name(localappdata));
    if (!mutex) return std::nullopt;
    return PageLock(std::move(*mutex), page_owner_name(localappdata));
}

void PageLock::release() {
    mutex_.reset();
    owner_.reset();
}

void PageLock::announce(const PageOwner& owner) {
    if (!mutex_) return;
    if (!owner_) owner_ = host::SharedBlock::create(owner_name_, kPageOwnerBytes);
    if (owner_) owner_->write(encode_page_owner(owner));
}

PageOwner this_page_owner(PageKind kind) {
    PageOwner owner{.version = std::string(product::kVersion.text()),
                    .process_id = host::current_process_id(),
                    .kind = kind,
                    .default_browser = false,
                    .key = {}};
    if (host::Result<host::FileIdentity> identity = host::running_program_identity()) {
        owner.program_volume = identity->volume;
        owner.program_index = identity->index;
    }
    return owner;
}

std::optional<PageLock> take_page_lock(host::Machine& machine, PageKind kind) {
    const std::wstring localappdata =
        machine.environment.variable(L"LOCALAPPDATA").value_or(L"");
    const PageOwner mine = this_page_owner(kind);
    std::optional<PageLock> lock = PageLock::take(localappdata);
    if (!lock) {
        std::optional<PageOwner> holder = wait_for_page_owner(page_owner_name(localappdata));
        if (answer_held_lock(mine, holder) == HeldLockAnswer::take_over) {
            host::log_step("page lock", "taking over", owner_text(holder));
            ask_to_close(holder);
            for (auto until = std::chrono::steady_clock::now() + kTakeOverWait;
                 !lock && std::chrono::steady_clock::now() < until;) {
                std::this_thread::sleep_for(kPoll);
                lock = PageLock::take(localappdata);
            }
            host::log_step("page lock", lock ? "taken over" : "still held after the wait");
        } else {
            host::log_step("page lock", "held", owner_text(holder));
        }
        if (!lock) {
            show_open_page(machine.shell, holder);
            return std::nullopt;
        }
    }
    lock->announce(mine);
    return lock;
}

}  // namespace tessarine

#include <chrono>
#include <cstring>
#include <thread>

#include "base/product.h"
#include "host/app_window.h"
#include "host/handles.h"
#include "host/log.h"
#include "host/page_lock.h"
#include "host/page_lock_name.h"
#include "host/shell.h"
#include "host/socket.h"
#include "host/system.h"
#include "host/windows.h"

namespace tessarine::host {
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
    KernelHandle block(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()));
    if (!block) return std::nullopt;
    std::optional<PageOwner> owner;
    if (const MappedView view(MapViewOfFile(block.get(), FILE_MAP_READ, 0, 0, kPageOwnerBytes));
        view) {
        const char* bytes = static_cast<const char*>(view.get());
        for (int attempt = 0; attempt < 5 && !owner; ++attempt) {
            std::string first(bytes, kPageOwnerBytes);
            std::string second(bytes, kPageOwnerBytes);
            if (first == second) owner = decode_page_owner(first);
        }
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
    return std::string(owner->uninstall ? "uninstall" : "setup") + " page of version " +
           owner->version + ", process " + std::to_string(owner->process_id);
}

// Asks the holder to end: through its close route when its port is known, and by closing its page
// window, which also makes a page that was open before the block existed send its own close.
void ask_to_close(const std::optional<PageOwner>& holder) {
    if (holder && holder->port != 0) {
        log_step("ask the open page to close",
                 send_loopback_request(holder->port, page_close_request(*holder)), "sent");
    }
    std::optional<std::uint32_t> browser;
    if (holder && holder->browser_process_id != 0) browser = holder->browser_process_id;
    const int asked = close_page_windows(browser);
    log_step("close the open page's window", std::to_string(asked) + " asked");
}

// Shows the holder's page again: a tab of the default browser is opened there once more, at the
// address made from the holder's port (so always a loopback address of the session's own form);
// an app window is brought to the front, when it shows up within about three seconds.
void show_open_page(const std::optional<PageOwner>& holder) {
    if (holder && holder->default_browser && holder->port != 0) {
        const std::string address = "http://127.0.0.1:" + std::to_string(holder->port) + "/";
        log_step("show the open page " + address, open_in_default_browser(address),
                 "opened in the default browser");
        return;
    }
    (void)bring_app_window_to_front();
}

}  // namespace

struct PageLock::Held {
    KernelHandle mutex;
    std::wstring owner_name;
    KernelHandle owner_block;  // the named block of page_owner_name, once announced
    MappedView owner;  // its view
};

PageLock::PageLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}
PageLock::PageLock(PageLock&&) noexcept = default;
PageLock& PageLock::operator=(PageLock&&) noexcept = default;
PageLock::~PageLock() = default;
void PageLock::release() { held_.reset(); }

std::optional<PageLock> PageLock::take(std::wstring_view localappdata) {
    const std::wstring name = page_lock_name(localappdata);
    KernelHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
    DWORD code = GetLastError();
    // Held: by a session of this user, or (access denied) by one of this user's elevated ones.
    if (mutex && code == ERROR_ALREADY_EXISTS) return std::nullopt;
    if (!mutex && code == ERROR_ACCESS_DENIED) return std::nullopt;
    return PageLock(std::make_unique<Held>(
        Held{.mutex = std::move(mutex), .owner_name = page_owner_name(localappdata)}));
}

void PageLock::announce(const PageOwner& owner) {
    if (!held_) return;
    if (!held_->owner) {
        KernelHandle block(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                              static_cast<DWORD>(kPageOwnerBytes),
                                              held_->owner_name.c_str()));
        if (!block) return;
        void* view = MapViewOfFile(block.get(), FILE_MAP_WRITE, 0, 0, kPageOwnerBytes);
        if (view == nullptr) return;
        held_->owner_block = std::move(block);
        held_->owner = MappedView(view);
    }
    const std::string bytes = encode_page_owner(owner);
    std::memcpy(held_->owner.get(), bytes.data(), bytes.size());
}

PageOwner this_page_owner(bool uninstall) {
    PageOwner owner{.version = std::string(product::kVersion.text()),
                    .process_id = current_process_id(),
                    .uninstall = uninstall};
    if (Result<FileIdentity> identity = running_program_identity()) {
        owner.program_volume = identity->volume;
        owner.program_index = identity->index;
    }
    return owner;
}

std::optional<PageLock> take_page_lock(bool uninstall) {
    const std::wstring localappdata = environment_variable(L"LOCALAPPDATA").value_or(L"");
    const PageOwner mine = this_page_owner(uninstall);
    std::optional<PageLock> lock = PageLock::take(localappdata);
    if (!lock) {
        std::optional<PageOwner> holder = wait_for_page_owner(page_owner_name(localappdata));
        if (answer_held_lock(mine, holder) == HeldLockAnswer::take_over) {
            log_step("page lock", "taking over", owner_text(holder));
            ask_to_close(holder);
            for (auto until = std::chrono::steady_clock::now() + kTakeOverWait;
                 !lock && std::chrono::steady_clock::now() < until;) {
                std::this_thread::sleep_for(kPoll);
                lock = PageLock::take(localappdata);
            }
            log_step("page lock", lock ? "taken over" : "still held after the wait");
        } else {
            log_step("page lock", "held", owner_text(holder));
        }
        if (!lock) {
            show_open_page(holder);
            return std::nullopt;
        }
    }
    lock->announce(mine);
    return lock;
}

}  // namespace tessarine::host

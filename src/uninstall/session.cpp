#include "uninstall/session.h"

#include <array>

#include "assets/embedded.h"
#include "base/product.h"
#include "base/text.h"
#include "base/windows_path.h"
#include "host/app_window.h"
#include "host/log.h"
#include "host/page_lock.h"
#include "host/process.h"
#include "host/socket.h"
#include "host/system.h"
#include "server/page_text.h"
#include "server/serve_loop.h"
#include "storage/locations.h"
#include "uninstall/routes.h"

namespace tessarine {
namespace {

// Force-stops every other running Tessarine.exe, so that none holds a file the cleanup removes.
void kill_other_instances(host::Machine& machine) {
    std::string command = "Get-Process -Name '" + std::string(product::kName.text()) +
                          "' -ErrorAction SilentlyContinue | Where-Object { $_.Id -ne " +
                          std::to_string(host::current_process_id()) +
                          " } | Stop-Process -Force -ErrorAction SilentlyContinue";
    const std::array<std::wstring, 3> arguments{L"-NoProfile", L"-Command",
                                                wide_from_utf8(command)};
    // A copy that would not stop keeps its files; the cleanup removes what it can around it.
    host::log_step(
        "stop other instances",
        machine.processes.run_tool(host::powershell_path(), arguments, host::ToolWindow::hidden),
        "done");
}

struct UninstallSession final : UninstallWork {
    explicit UninstallSession(host::Machine& machine) : machine(machine) {}

    host::Machine& machine;
    std::string boards_dir_text;
    assets::Language language = assets::Language::english;
    StopFlag stop{false};
    bool uninstall_done = false;
    // The program's files, set aside when the uninstall ran; deleted once the session has ended.
    SelfRemovalPlan removal;

    std::string page() override {
        return render_uninstall_page(localize_page(assets::uninstall_page(), language),
                                     boards_dir_text);
    }
    std::span<const char> image() override { return assets::product_image(); }
    UninstallOutcome uninstall(bool wipe) override {
        kill_other_instances(machine);
        UninstallOutcome outcome;
        outcome.boards = perform_clean_uninstall_cleanup(machine, wipe, BoardCount::always);
        // Set aside now, not when the page closes: an install made while the page stays open keeps
        // its files.
        SelfRemovalPlan aside = set_aside_own_files(machine);
        for (const std::wstring& file : aside.left_in_place) {
            outcome.in_use.push_back(utf8_from_wide(file));
        }
        merge_self_removal_plans(removal, std::move(aside));
        uninstall_done = true;
        return outcome;
    }
};

}  // namespace

bool run_native_uninstall_cli(host::Machine& machine, assets::Language language) {
    // One page per user, whether setup's or this one: a start while another page is open shows
    // that page instead. The lock is held until the process ends, also through the self-removal.
    std::optional<host::PageLock> lock = host::take_page_lock(/*uninstall=*/true);
    if (!lock) return true;
    UninstallSession session(machine);
    session.language = language;
    session.boards_dir_text = boards_folder(machine.environment, machine.files).text();

    // Without a listener there is no page to show; the session ends quietly, with status 0.
    host::Result<std::unique_ptr<Listener>> bound = host::bind_loopback_listener();
    if (!bound) return true;
    Listener& listener = **bound;
    std::string address = "http://127.0.0.1:" + std::to_string(listener.port()) + "/";
    host::PageShown shown = host::show_in_app_window(address, "--window-size=540,520");
    if (!shown.ok) return false;
    // A later start finds this session by its port and its window, or its page in the browser.
    host::PageOwner owner = host::this_page_owner(/*uninstall=*/true);
    owner.port = listener.port();
    owner.browser_process_id = shown.browser_process_id;
    owner.default_browser = shown.default_browser;
    lock->announce(owner);
    PagePresence presence;
    ServeOptions options{.idle_rule = true, .start = Clock::now(), .presence = &presence};
    serve_loop(listener, session.stop, options, [&](const ParsedRequest& request, Responder& out) {
        dispatch_uninstall_request(request, out, session, session.stop, presence);
    });
    if (session.uninstall_done) schedule_binary_self_removal_and_exit(machine, session.removal);
    return true;
}

}  // namespace tessarine

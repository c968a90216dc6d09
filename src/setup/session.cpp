#include "setup/session.h"

#include "assets/embedded.h"
#include "base/windows_path.h"
#include "host/app_window.h"
#include "host/files.h"
#include "host/log.h"
#include "host/page_lock.h"
#include "host/socket.h"
#include "host/system.h"
#include "server/page_text.h"
#include "server/serve_loop.h"
#include "setup/folder_picker.h"
#include "setup/install.h"
#include "setup/routes.h"
#include "storage/board_scan.h"
#include "storage/locations.h"

namespace tessarine {
namespace {

struct SetupSession final : SetupWork {
    explicit SetupSession(host::Machine& machine)
        : install_context{.machine = machine, .appdata = {}}, dialogs(machine) {}

    ProposedFolders proposed;
    InstallContext install_context;
    MachineFolderDialogs dialogs;
    Clock::time_point start;
    StopFlag stop{false};

    std::string page() override {
        return render_setup_page(localize_page(assets::setup_page(), install_context.language),
                                 proposed.install_dir, proposed.boards_dir);
    }
    std::span<const char> image() override { return assets::product_image(); }
    std::uint64_t count_boards(std::string_view folder_text) override {
        return tessarine::count_boards(Path::from_text(folder_text), install_context.machine.files);
    }
    std::string pick_folder() override { return tessarine::pick_folder(dialogs); }
    const ProposedFolders& proposed_folders() override { return proposed; }
    InstallAnswer install(const InstallRequest& request) override {
        InstallOutcome outcome = run_install(request, install_context);
        if (!outcome) return {.failure = outcome.error().text, .launched = false};
        return {.failure = std::nullopt,
                .launched = outcome->launched,
                .missing = missing_sentence(outcome->integration, install_context.language)};
    }
    Clock::duration session_age() override { return Clock::now() - start; }
};

}  // namespace

bool run_native_install_cli(host::Machine& machine, const SetupOptions& options) {
    SetupSession session(machine);
    host::Result<Path> program = machine.program.path();
    const Place install_dir = default_install_folder(machine.environment);
    const Place appdata = appdata_folder(machine.environment);
    // Without them the page could only propose folders that are not the user's.
    for (const Place* place : {&install_dir, &appdata}) {
        if (!*place) host::log_step("setup page", "not shown", place->error());
    }
    if (!program || !install_dir || !appdata) return true;
    session.install_context.appdata = *appdata;
    session.install_context.language = options.language;
    session.proposed.install_dir = install_dir->text();
    session.proposed.boards_dir = boards_folder(machine.environment, machine.files).text();

    // One page per user: a start while another page is open shows that page instead. A session
    // for a port file shows no page and takes no lock.
    std::optional<host::PageLock> lock;
    if (!options.port_file) {
        lock = host::take_page_lock(/*uninstall=*/false);
        if (!lock) return true;
        session.install_context.before_launch = [&lock] { lock->release(); };
    }

    // Without a listener there is no page to show; the session ends quietly, with status 0.
    host::Result<std::unique_ptr<Listener>> bound = host::bind_loopback_listener();
    if (!bound) return true;
    Listener& listener = **bound;
    std::string address = "http://127.0.0.1:" + std::to_string(listener.port()) + "/";

    if (options.port_file) {
        // Whoever asked for the port file waits for it; there is nobody else to tell.
        (void)machine.files.write(*options.port_file, std::to_string(listener.port()));
    } else {
        host::PageShown shown = host::show_in_app_window(address, "--window-size=560,640");
        if (!shown.ok) return false;
        // A later start finds this session by its port and its window, or its page in the
        // browser.
        host::PageOwner owner = host::this_page_owner(/*uninstall=*/false);
        owner.port = listener.port();
        owner.browser_process_id = shown.browser_process_id;
        owner.default_browser = shown.default_browser;
        lock->announce(owner);
    }

    session.start = Clock::now();
    PagePresence presence;
    ServeOptions serve{
        .idle_rule = !options.port_file, .start = session.start, .presence = &presence};
    serve_loop(listener, session.stop, serve, [&](const ParsedRequest& request, Responder& out) {
        dispatch_setup_request(request, out, session, session.stop, presence);
    });
    return true;
}

}  // namespace tessarine

#include "setup/session.h"

#include "assets/embedded.h"
#include "base/windows_path.h"
#include "host/files.h"
#include "host/log.h"
#include "host/system.h"
#include "page/install_lock.h"
#include "page/page_session.h"
#include "page/page_text.h"
#include "setup/folder_picker.h"
#include "setup/install.h"
#include "setup/routes.h"
#include "storage/board_scan.h"
#include "storage/locations.h"

namespace tessarine {
namespace {

struct SetupSession final : SetupWork, PageSite {
    explicit SetupSession(host::Machine& machine)
        : install_context{.machine = machine, .appdata = {}}, dialogs(machine) {}

    ProposedFolders proposed;
    InstallContext install_context;
    MachineFolderDialogs dialogs;
    Clock::time_point start;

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
        // One install per user at a time: a --silent or a second page's install in the middle of
        // its own is waited for.
        std::optional<InstallLock> lock = take_install_lock(install_context.machine.environment);
        if (!lock) {
            return {.failure = std::string(assets::text(install_context.language,
                                                        assets::Text::reply_install_running)),
                    .launched = false};
        }
        InstallOutcome outcome = run_install(request, install_context);
        if (!outcome) return {.failure = outcome.error().text, .launched = false};
        return {.failure = std::nullopt,
                .launched = outcome->launched,
                .missing = missing_sentence(outcome->integration, install_context.language)};
    }
    Clock::duration session_age() override { return Clock::now() - start; }

    // A setup that launches the installed copy lets go of the lock first.
    bool locked(std::function<void()> release_lock) override {
        install_context.before_launch = std::move(release_lock);
        return true;
    }
    void started(Clock::time_point at) override { start = at; }
    void answer(const ParsedRequest& request, Responder& out, StopFlag& stop,
                PagePresence& presence) override {
        dispatch_setup_request(request, out, *this, stop, presence);
    }
    void ended() override {}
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

    return run_page_session(machine, {.kind = PageKind::setup, .port_file = options.port_file},
                            session);
}

}  // namespace tessarine

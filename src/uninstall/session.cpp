#include "uninstall/session.h"

#include <array>

#include "assets/embedded.h"
#include "base/product.h"
#include "base/text.h"
#include "base/windows_path.h"
#include "host/log.h"
#include "host/process.h"
#include "host/system.h"
#include "page/page_session.h"
#include "page/page_text.h"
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

struct UninstallSession final : UninstallWork, PageSite {
    explicit UninstallSession(host::Machine& machine) : machine(machine) {}

    host::Machine& machine;
    std::string boards_dir_text;
    assets::Language language = assets::Language::english;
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
        // The install to remove, read before the cleanup takes the entry away.
        const RecordedInstall recorded =
            read_recorded_install(machine.registry, machine.files, machine.environment);
        outcome.boards = perform_clean_uninstall_cleanup(machine, wipe, BoardCount::always);
        // Set aside now, not when the page closes: an install made while the page stays open keeps
        // its files.
        SelfRemovalPlan aside = set_aside_own_files(machine, recorded);
        for (const Path& file : aside.left_in_place) outcome.in_use.push_back(file.text());
        merge_self_removal_plans(removal, std::move(aside));
        uninstall_done = true;
        return outcome;
    }

    // The lock is held until the process ends, also through the self-removal.
    bool locked(std::function<void()>) override {
        boards_dir_text = boards_folder(machine.environment, machine.files).text();
        return true;
    }
    void started(Clock::time_point) override {}
    void answer(const ParsedRequest& request, Responder& out, StopFlag& stop,
                PagePresence& presence) override {
        dispatch_uninstall_request(request, out, *this, stop, presence);
    }
    void ended() override {
        if (uninstall_done) schedule_binary_self_removal_and_exit(machine, removal);
    }
};

}  // namespace

bool run_native_uninstall_cli(host::Machine& machine, assets::Language language) {
    UninstallSession session(machine);
    session.language = language;
    return run_page_session(machine, {.kind = PageKind::uninstall, .port_file = std::nullopt},
                            session);
}

}  // namespace tessarine

#include "setup/silent_install.h"

#include <algorithm>
#include <array>
#include <span>

#include "base/product.h"
#include "base/text.h"
#include "base/windows_path.h"
#include "host/files.h"
#include "host/log.h"
#include "setup/install.h"
#include "setup/unattended_start.h"
#include "storage/locations.h"
#include "storage/recorded_install.h"

namespace tessarine {
namespace {

using product::SilentExit;

// The install that the uninstall entry records, upgraded in place. An entry that names no install
// of this product (not a full path, a protected folder, another program's files) counts as no
// earlier install: its folder is never written into.
RecordedInstall earlier_install(host::Machine& machine) {
    RecordedInstall earlier =
        read_recorded_install(machine.registry, machine.files, machine.environment);
    if (!earlier.found()) {
        host::log_step("earlier install", "none recorded");
    } else if (!earlier.folder) {
        host::log_step("earlier install", "not an install, not used",
                       earlier.verdict.reason + ": " + utf8_from_wide(*earlier.location));
    } else {
        host::log_step("earlier install", "found",
                       earlier.folder->text() + " (" + earlier.verdict.reason + ")");
    }
    return earlier;
}

// Whether to make a shortcut: as asked, else as the earlier install left it (a shortcut that is
// not there was removed, or never wanted), else yes.
bool want_shortcut(ShortcutChoice choice, bool upgrade, std::span<const Path> shortcuts,
                   std::string_view name, host::Files& files) {
    bool want = choice == ShortcutChoice::on;
    std::string_view why = "asked for";
    if (choice == ShortcutChoice::off) {
        why = "not asked for";
    } else if (choice == ShortcutChoice::by_default && !upgrade) {
        want = true;
        why = "the default";
    } else if (choice == ShortcutChoice::by_default) {
        want = std::ranges::any_of(shortcuts, [&](const Path& at) {
            return host::kind_of(at, files) == host::Kind::file;
        });
        why = want ? "kept from the earlier install" : "removed since the earlier install";
    }
    host::log_step(std::string(name), want ? "yes" : "no", why);
    return want;
}

}  // namespace

SilentExit run_silent_install(const SilentInstallOptions& options, host::Machine& machine) {
    host::Files& files = machine.files;
    const host::Environment& environment = machine.environment;
    const std::optional<UnattendedStart> start = unattended_start(machine);
    if (!start) return SilentExit::install_failed;

    const RecordedInstall earlier = earlier_install(machine);
    const bool upgrade = earlier.folder.has_value();
    std::optional<Path> install_dir = options.install_dir;
    if (!install_dir) install_dir = earlier.folder;
    if (!install_dir) {
        const Place fallback = default_install_folder(environment);
        if (!fallback) {
            host::log_step("environment", "failed", fallback.error());
            return SilentExit::install_failed;
        }
        install_dir = *fallback;
    }
    std::optional<Path> boards_dir = options.boards_dir;
    if (!boards_dir) {
        const Path boards = boards_folder(environment, files);
        if (boards.empty()) {
            host::log_step("environment", "failed", get_default_root_dir(environment).error());
            return SilentExit::install_failed;
        }
        boards_dir = boards;
    }
    const Place desktop = desktop_shortcut(environment);
    // Without a home folder there is no desktop to put the shortcut on.
    if (!desktop && options.desktop != ShortcutChoice::on) {
        host::log_step("desktop shortcut", "no", desktop.error());
    }
    const Path menu = start_menu_folder(start->appdata);
    InstallRequest request{
        .install_dir = *install_dir,
        .boards_dir = *boards_dir,
        // One asked for is made or named as missing, a Desktop or none.
        .desktop = (desktop || options.desktop == ShortcutChoice::on) &&
                   want_shortcut(options.desktop, upgrade, desktop_shortcuts(environment),
                                 "desktop shortcut", files),
        .start_menu = want_shortcut(options.start_menu, upgrade,
                                    std::array{menu / product::kShortcutFile.wtext()},
                                    "start menu shortcuts", files),
        .launch = options.launch,
    };
    InstallContext context{.machine = machine, .appdata = start->appdata};
    InstallOutcome outcome = run_install(request, context);
    if (!outcome) {
        return outcome.error().step == InstallStep::folder_text ? SilentExit::usage_error
                                                                : SilentExit::install_failed;
    }
    // The package managers look for the uninstall entry once the installer has exited; the
    // outcome has read each of its values back.
    return silent_exit_for(outcome->integration);
}

}  // namespace tessarine

/*
 * Mends an install in place: it reads the recorded install from the registry, stops early when
 * there is nothing to repair or the installed version is newer, then puts back the folder, the
 * program files and the shell integration. What one step finds feeds the next: the recorded folder
 * decides where files go, and the shortcut record, or failing that the disk, decides which
 * shortcuts are made. The old shortcut record and install date must be read before the integration
 * and the new record are written.
 */
#include "setup/repair.h"

#include <algorithm>

#include "base/product.h"
#include "base/product_stamp.h"
#include "base/text.h"
#include "base/windows_path.h"
#include "host/files.h"
#include "host/log.h"
#include "setup/integration.h"
#include "setup/shell_integration.h"
#include "setup/shortcut_record.h"
#include "setup/unattended_start.h"
#include "storage/locations.h"
#include "storage/program_files.h"
#include "storage/recorded_install.h"

namespace tessarine {
namespace {

using product::SilentExit;

// A text value of the uninstall entry, when it is there as one.
std::optional<std::wstring> entry_text(std::wstring_view name, host::Registry& registry) {
    host::Result<host::RegistryValue> value = registry.read(product::kUninstallKey.wtext(), name);
    // A failed read and a value of another type both count as absent, so callers have one case to
    // handle.
    if (!value || value->type != host::RegistryValue::Type::string) return std::nullopt;
    return value->text;
}

// The entry's install date when it is one (eight digits): a repair keeps the day of the install.
std::wstring recorded_install_date(host::Registry& registry) {
    std::optional<std::wstring> date = entry_text(L"InstallDate", registry);
    // The size is tested before the characters: "20250102" is kept, while "2025-01-02" has ten
    // characters and gives an empty date.
    const bool digits = date && date->size() == 8 && std::ranges::all_of(*date, [](wchar_t c) {
                            return c >= L'0' && c <= L'9';
                        });
    return digits ? *date : std::wstring();
}

// Whether the repair makes a shortcut, logged with why.
bool make_shortcut(std::optional<bool> record, bool found, std::string_view name) {
    const bool make = repair_makes_shortcut(record, found);
    // The record is asked first because it outranks the disk; only without one does the reason
    // depend on what was found.
    std::string_view why = record ? "as the last install made it"
                           : make ? "not recorded; kept as it is there"
                                  : "not recorded, and not there";
    host::log_step(std::string(name), make ? "yes" : "no", why);
    return make;
}

}  // namespace

bool repair_makes_shortcut(std::optional<bool> recorded, bool there) {
    // A recorded false wins over a shortcut that is there; `there` counts only when nothing is
    // recorded.
    return recorded.value_or(there);
}

SilentExit run_repair(host::Machine& machine) {
    host::Files& files = machine.files;
    const std::optional<UnattendedStart> start = unattended_start(machine);
    // The start also supplies the appdata folder for the Start menu below, so without it the
    // repair ends before touching anything.
    if (!start) return SilentExit::install_failed;
    const RecordedInstall recorded =
        read_recorded_install(machine.registry, files, machine.environment);
    std::string detail = recorded.verdict.reason;
    // Added before the folder is judged, so the log can name a location that is then turned down.
    if (recorded.location) detail += ": " + utf8_from_wide(*recorded.location);
    // Only the product's own folder is written into: one that holds it, or one that is missing or
    // empty, as a lost install's may be.
    if (!recorded.folder) {
        host::log_step("recorded install", "nothing to repair", detail);
        return SilentExit::nothing_to_repair;
    }
    const std::string_view own = product::kVersion.text();
    // Only a strictly newer install stops the repair. An equal or older version goes on, and so
    // does one with no recorded version.
    if (recorded.version && compare_versions(*recorded.version, own) > 0) {
        host::log_step(
            "recorded install", "newer than this program, left as it is",
            "version " + *recorded.version + " is installed, this is " + std::string(own));
        return SilentExit::newer_installed;
    }
    host::log_step("recorded install", "found", detail);

    // The folder itself may be what went missing.
    const Path install_dir = *recorded.folder;
    // The folder has to exist before the program files are placed in it.
    host::Result<> made = host::make_folders(install_dir, files);
    host::log_step("install folder " + install_dir.text(), made);
    if (!made) return SilentExit::install_failed;
    auto placed = place_program_files(install_dir, machine.program, files, Rewrite::wrong_files);
    if (!placed) return SilentExit::install_failed;

    // Read before record_shortcuts below writes this run's choices.
    const ShortcutRecord record = read_shortcut_record(machine.registry);
    const Path menu = start_menu_folder(start->appdata);
    auto there = [&](const Path& file) { return host::kind_of(file, files) == host::Kind::file; };
    const bool desktop = make_shortcut(
        record.desktop, std::ranges::any_of(desktop_shortcuts(machine.environment), there),
        "desktop shortcut");
    // Either of the two menu files is enough to count the Start menu shortcuts as there.
    const bool start_menu = make_shortcut(record.start_menu,
                                          there(menu / product::kShortcutFile.wtext()) ||
                                              there(menu / product::kUninstallShortcutFile.wtext()),
                                          "start menu shortcuts");
    const IntegrationOutcome outcome = run_shell_integration({
        .installed_program = install_dir / product::kProgramFile.wtext(),
        .icon_file = install_dir / product::kIconFile.wtext(),
        .install_dir = install_dir,
        .desktop = desktop,
        .start_menu = start_menu,
        .appdata = start->appdata,
        .install_date = recorded_install_date(machine.registry),
        .machine = machine,
        .missing_files = std::move(*placed),
    });
    // Called whatever the outcome was, with the choices made above rather than a count of what
    // succeeded.
    record_shortcuts(desktop, start_menu, machine.registry, files);
    return silent_exit_for(outcome);
}

}  // namespace tessarine

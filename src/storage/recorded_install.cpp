/*
 * Turns the registry's uninstall entry into a judged record. The location text is read first, the
 * facts of its folder are gathered against the protected folders, and the rule then gives a
 * verdict that decides which further fields are filled.
 */
#include "storage/recorded_install.h"

#include "base/product.h"
#include "base/text.h"
#include "host/log.h"
#include "storage/protected_folders.h"

namespace tessarine {

std::optional<std::wstring> recorded_location(host::Registry& registry) {
    host::Result<host::RegistryValue> value =
        registry.read(product::kUninstallKey.wtext(), L"InstallLocation");
    if (!value || value->type != host::RegistryValue::Type::string) return std::nullopt;
    return value->text;
}

RecordedInstall read_recorded_install(host::Registry& registry, host::Files& files,
                                      const host::Environment& environment) {
    RecordedInstall recorded{.location = recorded_location(registry)};
    RecordedFolderFacts facts;
    // Without a location the facts keep their defaults, which the rule never looks at in that
    // case.
    if (recorded.location) {
        facts = read_recorded_folder_facts(Path(*recorded.location), files,
                                           user_protected_folders(environment, files));
    }
    recorded.verdict = judge_recorded_install(recorded.location, facts);
    // Both states imply a location, so the dereference below holds. A refused folder stays unset.
    if (recorded.verdict.state == RecordedState::install ||
        recorded.verdict.state == RecordedState::nothing_there) {
        recorded.folder = Path(*recorded.location);
    }
    if (recorded.is_install()) recorded.version = facts.program_version;
    return recorded;
}

void log_recorded_install(const RecordedInstall& recorded) {
    std::string detail = recorded.verdict.reason;
    if (recorded.location) detail += ": " + utf8_from_wide(*recorded.location);
    // Indexed by the numeric value of RecordedState: install is 2 and gives "found".
    constexpr std::string_view kStates[] = {"none", "nothing there", "found", "not an install"};
    host::log_step("recorded install", kStates[static_cast<int>(recorded.verdict.state)], detail);
}

}  // namespace tessarine

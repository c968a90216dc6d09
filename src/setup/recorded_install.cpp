/*
 * Reads the uninstall entry's InstallLocation from the registry and returns its text along with a
 * usable folder.
 */
#include "setup/recorded_install.h"

#include "base/product.h"
#include "base/windows_path.h"

namespace tessarine {

RecordedInstall read_recorded_install(host::Registry& registry, host::Files&) {
    host::Result<host::RegistryValue> value =
        registry.read(product::kUninstallKey.wtext(), L"InstallLocation");
    if (!value || value->type != host::RegistryValue::Type::string) return {};
    RecordedInstall recorded{.location = value->text};
    // Text that fails the full-path test leaves `folder` empty, yet found() stays true.
    if (is_full_windows_path(Path(value->text))) recorded.folder = Path(value->text);
    return recorded;
}

}  // namespace tessarine

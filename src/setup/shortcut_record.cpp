#include "setup/shortcut_record.h"

#include "base/product.h"
#include "host/log.h"
#include "storage/recorded_install.h"

namespace tessarine {
namespace {

std::optional<bool> recorded(std::wstring_view name, host::Registry& registry) {
    host::Result<host::RegistryValue> value =
        registry.read(product::kShortcutRecordKey.wtext(), name);
    if (!value || value->type != host::RegistryValue::Type::dword) return std::nullopt;
    return value->number != 0;
}

}  // namespace

ShortcutRecord read_shortcut_record(host::Registry& registry) {
    return {.desktop = recorded(product::kDesktopShortcutRecord.wtext(), registry),
            .start_menu = recorded(product::kStartMenuShortcutsRecord.wtext(), registry)};
}

void record_shortcuts(bool desktop, bool start_menu, host::Registry& registry, host::Files& files) {
    // Without the entry there is nothing a repair would find, and the record would make its key.
    if (!recorded_location(registry)) return;
    const std::wstring_view key = product::kShortcutRecordKey.wtext();
    auto flag = [](bool on) {
        return host::RegistryValue{.type = host::RegistryValue::Type::dword,
                                   .number = on ? 1u : 0u};
    };
    host::Result<> written =
        registry.write(key, product::kDesktopShortcutRecord.wtext(), flag(desktop));
    if (written) {
        written = registry.write(key, product::kStartMenuShortcutsRecord.wtext(), flag(start_menu));
    }
    // Only a failure is worth a line: the integration's own lines end the install's log.
    if (!written) host::log_step("record shortcuts", "failed", written.error().text());
}

}  // namespace tessarine

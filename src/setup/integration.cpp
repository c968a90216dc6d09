#include "setup/integration.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "base/windows_path.h"
#include "page/page_text.h"

namespace tessarine {
namespace {

using host::RegistryValue;

RegistryValue text_value(std::wstring text) {
    return {.type = RegistryValue::Type::string, .text = std::move(text)};
}

RegistryValue number_value(std::uint32_t number) {
    return {.type = RegistryValue::Type::dword, .number = number};
}

std::wstring in_quotes(std::wstring_view text) { return L"\"" + std::wstring(text) + L"\""; }

std::string_view part_words(IntegrationPart part) {
    switch (part) {
        case IntegrationPart::desktop_shortcut:
            return "the desktop shortcut";
        case IntegrationPart::start_menu_shortcut:
            return "the Start-menu shortcut";
        case IntegrationPart::uninstall_shortcut:
            return "the Start-menu uninstall shortcut";
        case IntegrationPart::uninstall_entry:
            return "the uninstall entry in Settings";
        case IntegrationPart::file_type:
            return "the .tessarine file type";
        case IntegrationPart::icon_file:
            return "the icon file";
        case IntegrationPart::loader_file:
            return "the WebView2 loader";
    }
    return "a part of the install";
}

std::string_view way_words(ItemWay way) {
    switch (way) {
        case ItemWay::script:
            return "made by the script";
        case ItemWay::already_there:
            return "already there";
        case ItemWay::program:
            return "made by the program";
        case ItemWay::none:
            return "made by neither way";
    }
    return "";
}

std::string value_text(const RegistryValue& value) {
    switch (value.type) {
        case RegistryValue::Type::string:
            return "\"" + utf8_from_wide(value.text) + "\"";
        case RegistryValue::Type::dword:
            return "DWORD " + std::to_string(value.number);
        case RegistryValue::Type::other:
            return "a value of another type";
    }
    return "";
}

std::optional<std::string> registry_problem(const RegistryItem& item, host::Registry& registry) {
    host::Result<RegistryValue> found = registry.read(item.key, item.name);
    if (!found) return found.error().text();
    if (*found == item.value) return std::nullopt;
    if (!item.also_accepted.empty() && *found == text_value(item.also_accepted)) {
        return std::nullopt;
    }
    return "it holds " + value_text(*found) + " instead of " + value_text(item.value);
}

bool same_path(std::wstring_view a, std::wstring_view b) {
    return same_windows_path(Path(a), Path(b), LetterCase::ignore);
}

std::optional<std::string> shortcut_problem(const ShortcutItem& item, host::Shell& shell) {
    host::Result<host::ShortcutFacts> read = shell.read_shortcut(item.path);
    if (!read) return read.error().text();
    const host::ShortcutFacts* found = &*read;
    const host::ShortcutFacts& want = item.facts;
    if (!same_path(found->target, want.target)) {
        return "it points at \"" + utf8_from_wide(found->target) + "\"";
    }
    if (found->arguments != want.arguments) {
        return "its arguments are \"" + utf8_from_wide(found->arguments) + "\"";
    }
    if (!same_path(found->icon, want.icon) || found->icon_index != want.icon_index) {
        return "its icon is \"" + utf8_from_wide(found->icon) + "\"," +
               std::to_string(found->icon_index);
    }
    if (!same_path(found->working_folder, want.working_folder)) {
        return "its working folder is \"" + utf8_from_wide(found->working_folder) + "\"";
    }
    return std::nullopt;
}

// The first missing item of each part, in the plan's order.
std::vector<const ItemOutcome*> missing_parts(const IntegrationOutcome& outcome) {
    std::vector<const ItemOutcome*> parts;
    for (const ItemOutcome& item : outcome.items) {
        if (item.way != ItemWay::none || std::ranges::any_of(parts, [&](const ItemOutcome* p) {
                return p->part == item.part;
            })) {
            continue;
        }
        parts.push_back(&item);
    }
    return parts;
}

// Nothing when the item was written, else the system's words.
std::optional<std::string> make_item(const IntegrationItem& item, host::Registry& registry,
                                     host::Shell& shell) {
    host::Result<> made;
    if (const auto* value = std::get_if<RegistryItem>(&item.what)) {
        made = registry.write(value->key, value->name, value->value);
    } else {
        const auto& shortcut = std::get<ShortcutItem>(item.what);
        made = shell.write_shortcut(shortcut.path, shortcut.facts);
    }
    if (!made) return made.error().text();
    return std::nullopt;
}

}  // namespace

std::vector<IntegrationItem> integration_plan(const PostInstallScriptInputs& in,
                                              std::wstring_view install_date,
                                              std::wstring_view date_before) {
    // From the places as they are held: a name that UTF-8 cannot spell keeps its every unit.
    const std::wstring& program = in.installed_program.native();
    const std::wstring& icon = in.icon_file.native();
    const std::wstring& dir = in.install_dir.native();
    const std::wstring web = wide_from_utf8(in.web_address);
    const std::wstring uninstall(product::kUninstallOption.wtext());

    std::vector<IntegrationItem> plan;
    auto shortcut = [&](IntegrationPart part, std::string_view what, const Path& path,
                        std::wstring arguments) {
        plan.push_back({part, std::string(what) + " " + path.text(),
                        ShortcutItem{path,
                                     {.target = program,
                                      .arguments = std::move(arguments),
                                      .icon = icon,
                                      .icon_index = 0,
                                      .working_folder = dir}}});
    };
    if (in.desktop)
        shortcut(IntegrationPart::desktop_shortcut, "desktop shortcut", in.desktop_shortcut, L"");
    if (in.start_menu) {
        shortcut(IntegrationPart::start_menu_shortcut, "start menu shortcut",
                 in.start_menu_shortcut, L"");
        shortcut(IntegrationPart::uninstall_shortcut, "uninstall shortcut", in.uninstall_shortcut,
                 uninstall);
    }

    const std::wstring entry(product::kUninstallKey.wtext());
    auto entry_value = [&](std::wstring_view name, RegistryValue value,
                           std::wstring_view also = {}) {
        std::wstring also_accepted = also == value.text ? L"" : std::wstring(also);
        plan.push_back(
            {IntegrationPart::uninstall_entry, "uninstall entry " + utf8_from_wide(name),
             RegistryItem{entry, std::wstring(name), std::move(value), std::move(also_accepted)}});
    };
    entry_value(L"DisplayName", text_value(std::wstring(product::kName.wtext())));
    entry_value(L"DisplayVersion", text_value(wide_from_utf8(in.version)));
    entry_value(L"Publisher", text_value(std::wstring(product::kPublisher.wtext())));
    entry_value(L"DisplayIcon", text_value(icon));
    entry_value(L"InstallLocation", text_value(dir));
    entry_value(L"InstallDate", text_value(std::wstring(install_date)), date_before);
    entry_value(L"EstimatedSize", number_value(static_cast<std::uint32_t>(in.estimated_size)));
    entry_value(L"URLInfoAbout", text_value(web));
    entry_value(L"HelpLink", text_value(web + L"/docs/"));
    entry_value(L"UninstallString", text_value(in_quotes(program) + L" " + uninstall));
    entry_value(L"QuietUninstallString",
                text_value(in_quotes(program) + L" " + uninstall + L" " +
                           std::wstring(product::kKeepBoardsOption.wtext())));
    entry_value(L"NoModify", number_value(1));
    entry_value(L"NoRepair", number_value(1));

    const std::wstring type_key(product::kFileTypeKey.wtext());
    const std::wstring class_key(product::kFileClassKey.wtext());
    const std::array<std::pair<std::wstring, std::wstring>, 4> file_type{{
        {type_key, std::wstring(product::kFileClass.wtext())},
        {class_key, std::wstring(product::kFileClassName.wtext())},
        {class_key + L"\\DefaultIcon", in_quotes(icon) + L",0"},
        {class_key + L"\\shell\\open\\command", in_quotes(program) + L" \"%1\""},
    }};
    for (const auto& [key, text] : file_type) {
        plan.push_back({IntegrationPart::file_type, "file type HKCU\\" + utf8_from_wide(key),
                        RegistryItem{key, L"", text_value(text)}});
    }
    return plan;
}

std::string one_line(std::string_view errors) {
    const std::string text = utf8_lossy(errors);
    std::string line;
    for (char c : text) {
        const bool space = c == ' ' || c == '\r' || c == '\n' || c == '\t';
        if (!space) {
            line.push_back(c);
        } else if (!line.empty() && line.back() != ' ') {
            line.push_back(' ');
        }
    }
    line = std::string(trim_white_space(line));
    constexpr std::size_t kLongest = 400;
    if (line.size() <= kLongest) return line;
    std::size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    return line.substr(0, cut) + "...";
}

void add_missing_files(IntegrationOutcome& outcome, std::span<const PlaceFailure> missing) {
    for (const PlaceFailure& file : missing) {
        const bool icon = file.file.name() == product::kIconFile.wtext();
        outcome.items.push_back({icon ? IntegrationPart::icon_file : IntegrationPart::loader_file,
                                 (icon ? "icon file " : "loader file ") + file.file.text(),
                                 ItemWay::none, file.error.text()});
    }
}

bool IntegrationOutcome::complete() const {
    return std::ranges::none_of(items,
                                [](const ItemOutcome& item) { return item.way == ItemWay::none; });
}

bool IntegrationOutcome::registered() const {
    return std::ranges::none_of(items, [](const ItemOutcome& item) {
        return item.part == IntegrationPart::uninstall_entry && item.way == ItemWay::none;
    });
}

std::optional<std::string> item_problem(const IntegrationItem& item, host::Registry& registry,
                                        host::Shell& shell) {
    if (const auto* value = std::get_if<RegistryItem>(&item.what)) {
        return registry_problem(*value, registry);
    }
    return shortcut_problem(std::get<ShortcutItem>(item.what), shell);
}

IntegrationOutcome finish_integration(const std::vector<IntegrationItem>& plan,
                                      const ScriptRun& script, host::Registry& registry,
                                      host::Shell& shell) {
    IntegrationOutcome outcome{.asked = true, .script = script};
    bool made_any = false;
    for (const IntegrationItem& item : plan) {
        ItemOutcome result{item.part, item.name,
                           script.ran ? ItemWay::script : ItemWay::already_there};
        if (item_problem(item, registry, shell)) {
            if (std::optional<std::string> failure = make_item(item, registry, shell)) {
                result.way = ItemWay::none;
                result.why = *failure;
            } else if (std::optional<std::string> still = item_problem(item, registry, shell)) {
                result.way = ItemWay::none;
                result.why = "made, but " + *still;
            } else {
                result.way = ItemWay::program;
                made_any = true;
            }
        }
        outcome.items.push_back(std::move(result));
    }
    // Once, when everything is in place, and only when something may have changed.
    if (made_any || script.ran) shell.announce_association_change();
    return outcome;
}

// The page's name of a part, in the page's language.
assets::Text part_text(IntegrationPart part) {
    switch (part) {
        case IntegrationPart::desktop_shortcut:
            return assets::Text::reply_part_desktop_shortcut;
        case IntegrationPart::start_menu_shortcut:
            return assets::Text::reply_part_start_menu_shortcut;
        case IntegrationPart::uninstall_shortcut:
            return assets::Text::reply_part_uninstall_shortcut;
        case IntegrationPart::uninstall_entry:
            return assets::Text::reply_part_uninstall_entry;
        case IntegrationPart::file_type:
            return assets::Text::reply_part_file_type;
        case IntegrationPart::icon_file:
            return assets::Text::reply_part_icon_file;
        case IntegrationPart::loader_file:
            return assets::Text::reply_part_loader_file;
    }
    return assets::Text::reply_part_file_type;
}

std::string missing_sentence(const IntegrationOutcome& outcome, assets::Language language) {
    // One entry per part, with the reason of its first missing item; "a, b and c" as the
    // language joins a list.
    const std::vector<const ItemOutcome*> parts = missing_parts(outcome);
    if (parts.empty()) return {};
    std::string list;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string entry = fill_text(language, assets::Text::reply_part_with_reason,
                                      {{"part", assets::text(language, part_text(parts[i]->part))},
                                       {"why", parts[i]->why}});
        if (i == 0) {
            list = std::move(entry);
            continue;
        }
        const assets::Text join = i + 1 == parts.size() ? assets::Text::reply_list_last
                                                        : assets::Text::reply_list_pair;
        list = fill_text(language, join, {{"a", list}, {"b", entry}});
    }
    return text_with(language, assets::Text::reply_missing, "parts", list);
}

product::SilentExit silent_exit_for(const IntegrationOutcome& outcome) {
    if (!outcome.registered()) return product::SilentExit::not_registered;
    if (!outcome.complete()) return product::SilentExit::not_integrated;
    return product::SilentExit::installed;
}

std::vector<LogLine> integration_log(const IntegrationOutcome& outcome) {
    std::vector<LogLine> lines;
    if (!outcome.asked) {
        lines.push_back({"shell integration", "skipped", "nothing was asked for"});
        return lines;
    }
    for (const ItemOutcome& item : outcome.items) {
        if (item.way == ItemWay::none) {
            lines.push_back({item.name, "missing", item.why});
        } else {
            lines.push_back({item.name, "ok", std::string(way_words(item.way))});
        }
    }
    std::string missing;
    for (const ItemOutcome* item : missing_parts(outcome)) {
        missing += (missing.empty() ? "" : ", ") + std::string(part_words(item->part));
    }
    lines.push_back(missing.empty()
                        ? LogLine{"shell integration", "complete"}
                        : LogLine{"shell integration", "incomplete", "missing " + missing});
    return lines;
}

}  // namespace tessarine

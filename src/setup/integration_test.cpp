#include "setup/integration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/text.h"
#include "support/memory_integration.h"

namespace tessarine {
namespace {

using host::RegistryValue;
using host::ShortcutFacts;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

PostInstallScriptInputs inputs(bool desktop = true, bool start_menu = true) {
    return {
        .installed_program = Path::from_text(R"(D:\A'B ‘q’\Tessarine\Tessarine.exe)"),
        .icon_file = Path::from_text(R"(D:\A'B ‘q’\Tessarine\Tessarine.ico)"),
        .install_dir = Path::from_text(R"(D:\A'B ‘q’\Tessarine)"),
        .desktop_shortcut = Path::from_text(R"(E:\Redirected\Desktop\Tessarine.lnk)"),
        .start_menu_shortcut = Path::from_text(R"(C:\R\Start Menu\Programs\Tessarine\Tessarine.lnk)"),
        .uninstall_shortcut = Path::from_text(R"(C:\R\Start Menu\Programs\Tessarine\Uninstall Tessarine.lnk)"),
        .desktop = desktop,
        .start_menu = start_menu,
        .version = "1.0.0",
        .estimated_size = 2048,
        .web_address = "https://example.test",
    };
}

std::vector<IntegrationItem> plan(bool desktop = true, bool start_menu = true) {
    return integration_plan(inputs(desktop, start_menu), L"20270101", L"20261231");
}

using MemoryHost = test::MemoryIntegration;

std::vector<ItemWay> ways(const IntegrationOutcome& outcome) {
    std::vector<ItemWay> found;
    for (const ItemOutcome& item : outcome.items) found.push_back(item.way);
    return found;
}

const RegistryItem& registry_item(const std::vector<IntegrationItem>& items,
                                  std::string_view name) {
    for (const IntegrationItem& item : items) {
        if (item.name == name) return std::get<RegistryItem>(item.what);
    }
    throw std::runtime_error("no item " + std::string(name));
}

// The plan takes the places as the program holds them: a folder whose name UTF-8 cannot spell (an
// unpaired surrogate) is written and read back as it is, never as U+FFFD.
TEST(IntegrationPlan, KeepsEveryUnitOfThePlaces) {
    PostInstallScriptInputs in = inputs();
    const Path dir(std::wstring(L"D:\\Apps \xD800 x\\Tessarine"));
    in.install_dir = dir;
    in.installed_program = dir / L"Tessarine.exe";
    in.icon_file = dir / L"Tessarine.ico";
    in.desktop_shortcut = Path(std::wstring(L"E:\\Desk\xDC00top\\Tessarine.lnk"));
    bool location = false, desktop = false;
    for (const IntegrationItem& item : integration_plan(in, L"20270101", L"20261231")) {
        if (const auto* value = std::get_if<RegistryItem>(&item.what);
            value && value->name == L"InstallLocation") {
            EXPECT_EQ(value->value.text, dir.native());
            location = true;
        } else if (const auto* shortcut = std::get_if<ShortcutItem>(&item.what);
                   shortcut && item.part == IntegrationPart::desktop_shortcut) {
            EXPECT_EQ(shortcut->path, in.desktop_shortcut);
            EXPECT_EQ(shortcut->facts.target, (dir / L"Tessarine.exe").native());
            desktop = true;
        }
    }
    EXPECT_TRUE(location && desktop);
}

// Each value of the plan is the one the script writes: the script holds it, quoted for
// PowerShell, after the value's name (or the key's line), so the two ways cannot drift apart.
TEST(IntegrationPlan, HoldsWhatTheScriptWrites) {
    const PostInstallScriptInputs in = inputs();
    const std::string script = build_post_install_script(in);
    const std::vector<IntegrationItem> items = plan();
    ASSERT_EQ(items.size(), 3u + 13u + 4u);
    for (const IntegrationItem& item : items) {
        SCOPED_TRACE(item.name);
        if (const auto* shortcut = std::get_if<ShortcutItem>(&item.what)) {
            const auto q = [](const std::wstring& text) {
                std::string quoted(1, '\'');
                quoted += powershell_single_quoted_body(utf8_from_wide(text));
                quoted += '\'';
                return quoted;
            };
            EXPECT_THAT(script, HasSubstr("CreateShortcut(" + q(shortcut->path.native()) + ")"));
            EXPECT_THAT(script, HasSubstr(".TargetPath = " + q(shortcut->facts.target)));
            EXPECT_THAT(script, HasSubstr(".IconLocation = " + q(shortcut->facts.icon)));
            EXPECT_THAT(script,
                        HasSubstr(".WorkingDirectory = " + q(shortcut->facts.working_folder)));
            EXPECT_EQ(shortcut->facts.icon_index, 0);
            continue;
        }
        const auto& value = std::get<RegistryItem>(item.what);
        EXPECT_THAT(script, HasSubstr("'HKCU:\\" + utf8_from_wide(value.key) + "'"));
        const std::string name = value.name.empty() ? "(Default)" : utf8_from_wide(value.name);
        if (value.name == L"InstallDate") {
            EXPECT_THAT(script,
                        HasSubstr("-Name 'InstallDate' -Value (Get-Date -Format 'yyyyMMdd')"));
        } else if (value.value.type == RegistryValue::Type::dword) {
            EXPECT_THAT(script, HasSubstr("-Name '" + name + "' -Value " +
                                          std::to_string(value.value.number) + " -Type DWord"));
        } else {
            EXPECT_THAT(
                script,
                HasSubstr("-Name '" + name + "' -Value '" +
                          powershell_single_quoted_body(utf8_from_wide(value.value.text)) + "'"));
        }
    }
    EXPECT_EQ(registry_item(items, "uninstall entry InstallLocation").value.text,
              L"D:\\A'B ‘q’\\Tessarine");
    EXPECT_EQ(registry_item(items, "uninstall entry QuietUninstallString").value.text,
              L"\"D:\\A'B ‘q’\\Tessarine\\Tessarine.exe\" --uninstall --keep-boards");
    EXPECT_EQ(registry_item(items,
                            "file type HKCU\\Software\\Classes\\Tessarine.Board\\shell\\open"
                            "\\command")
                  .value.text,
              L"\"D:\\A'B ‘q’\\Tessarine\\Tessarine.exe\" \"%1\"");
    const RegistryItem& date = registry_item(items, "uninstall entry InstallDate");
    EXPECT_EQ(date.value.text, L"20270101");
    EXPECT_EQ(date.also_accepted, L"20261231");
}

TEST(IntegrationPlan, AsksOnlyForTheShortcutsChosen) {
    EXPECT_EQ(plan(false, false).size(), 17u);
    const std::vector<IntegrationItem> menu_only = plan(false, true);
    ASSERT_EQ(menu_only.size(), 19u);
    EXPECT_EQ(menu_only[0].part, IntegrationPart::start_menu_shortcut);
    EXPECT_EQ(std::get<ShortcutItem>(menu_only[1].what).facts.arguments, L"--uninstall");
}

TEST(FinishIntegration, WhatTheScriptMadeIsLeftAlone) {
    const std::vector<IntegrationItem> items = plan();
    MemoryHost host;
    host.make_all(items);
    IntegrationOutcome outcome = finish_integration(items, {.ran = true}, host, host);
    EXPECT_TRUE(outcome.complete());
    EXPECT_EQ(host.writes, 0);
    EXPECT_EQ(host.refreshes, 1) << "after the script's changes";
    EXPECT_EQ(ways(outcome), std::vector<ItemWay>(items.size(), ItemWay::script));
    EXPECT_EQ(missing_sentence(outcome), "");
    EXPECT_EQ(silent_exit_for(outcome), product::SilentExit::installed);
    // Without a script run, what reads back right was there already.
    outcome = finish_integration(items, {}, host, host);
    EXPECT_EQ(ways(outcome), std::vector<ItemWay>(items.size(), ItemWay::already_there));
    EXPECT_EQ(host.refreshes, 1) << "nothing changed";
}

// A PowerShell that did nothing (or could not run): the program makes everything itself, the
// same as the script would have, and tells Explorer once.
TEST(FinishIntegration, MakesWhatIsMissingTheSameWay) {
    const std::vector<IntegrationItem> items = plan();
    MemoryHost expected;
    expected.make_all(items);
    MemoryHost host;
    const IntegrationOutcome outcome = finish_integration(items, {}, host, host);
    EXPECT_EQ(ways(outcome), std::vector<ItemWay>(items.size(), ItemWay::program));
    EXPECT_EQ(host.values, expected.values);
    EXPECT_EQ(host.shortcuts, expected.shortcuts);
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(silent_exit_for(outcome), product::SilentExit::installed);
}

// A value left by an earlier install (another version), or the date of the day before for a
// script that ran over midnight.
TEST(FinishIntegration, ReplacesWhatReadsBackDifferently) {
    const std::vector<IntegrationItem> items = plan(false, false);
    MemoryHost host;
    host.make_all(items);
    const std::wstring entry(product::kUninstallKey.wtext());
    host.values[{entry, L"DisplayVersion"}].text = L"0.9.0";
    host.values[{entry, L"InstallDate"}].text = L"20261231";
    host.values[{entry, L"NoRepair"}] = {.type = RegistryValue::Type::string, .text = L"1"};
    const IntegrationOutcome outcome = finish_integration(items, {.ran = true}, host, host);
    EXPECT_EQ(host.writes, 2);
    EXPECT_EQ(host.values[(std::pair{entry, std::wstring(L"DisplayVersion")})].text, L"1.0.0");
    EXPECT_EQ(host.values[(std::pair{entry, std::wstring(L"NoRepair")})].number, 1u);
    EXPECT_EQ(host.values[(std::pair{entry, std::wstring(L"InstallDate")})].text, L"20261231");
    EXPECT_TRUE(outcome.complete());
}

TEST(FinishIntegration, AShortcutThatPointsElsewhereIsMadeAgain) {
    const std::vector<IntegrationItem> items = plan(true, false);
    MemoryHost host;
    host.make_all(items);
    const std::wstring path = L"E:\\Redirected\\Desktop\\Tessarine.lnk";
    host.shortcuts[path].target = L"C:\\Old\\Tessarine.exe";
    // Letter case and a doubled separator name the same program.
    host.shortcuts[path].working_folder = L"d:\\A'B ‘q’\\\\Tessarine";
    const IntegrationOutcome outcome = finish_integration(items, {.ran = true}, host, host);
    EXPECT_EQ(outcome.items[0].way, ItemWay::program);
    EXPECT_EQ(host.shortcuts[path].target, L"D:\\A'B ‘q’\\Tessarine\\Tessarine.exe");
    EXPECT_EQ(host.writes, 1);
}

// What neither way makes is named, with the system's words, in the page's sentence, the exit
// status and the log.
TEST(FinishIntegration, NamesWhatNeitherWayMade) {
    const std::vector<IntegrationItem> items = plan(true, false);
    MemoryHost host;
    host.refused.insert(L"E:\\Redirected\\Desktop\\Tessarine.lnk");
    IntegrationOutcome outcome =
        finish_integration(items, {.ran = true, .exit_code = 1}, host, host);
    EXPECT_FALSE(outcome.complete());
    EXPECT_TRUE(outcome.registered());
    EXPECT_EQ(outcome.items[0].way, ItemWay::none);
    EXPECT_EQ(silent_exit_for(outcome), product::SilentExit::not_integrated);
    EXPECT_EQ(missing_sentence(outcome),
              "Tessarine is installed, but the desktop shortcut (IPersistFile::Save failed with 3) "
              "could not be made.");
    const std::vector<LogLine> log = integration_log(outcome);
    ASSERT_EQ(log.size(), items.size() + 1);
    EXPECT_EQ(log[0].step, "desktop shortcut E:\\Redirected\\Desktop\\Tessarine.lnk");
    EXPECT_EQ(log[0].outcome, "missing");
    EXPECT_EQ(log[0].detail, "IPersistFile::Save failed with 3");
    EXPECT_EQ(log[1].step, "uninstall entry DisplayName");
    EXPECT_EQ(log[1].outcome, "ok");
    EXPECT_EQ(log[1].detail, "made by the program");
    EXPECT_EQ(log.back().step, "shell integration");
    EXPECT_EQ(log.back().outcome, "incomplete");
    EXPECT_EQ(log.back().detail, "missing the desktop shortcut");

    // The uninstall entry refused as well, and the file type made but stored differently.
    host = MemoryHost{};
    host.refused = {L"E:\\Redirected\\Desktop\\Tessarine.lnk",
                    std::wstring(product::kUninstallKey.wtext())};
    host.garbled = {std::wstring(product::kFileTypeKey.wtext())};
    outcome = finish_integration(items, {.ran = true}, host, host);
    EXPECT_EQ(silent_exit_for(outcome), product::SilentExit::not_registered);
    EXPECT_EQ(
        missing_sentence(outcome),
        "Tessarine is installed, but the desktop shortcut (IPersistFile::Save failed with 3), "
        "the uninstall entry in Settings (RegCreateKeyExW failed with 5) and the .tessarine "
        "file type (made, but it holds \"Tessarine.Board?\" instead of \"Tessarine.Board\") "
        "could not be made.");
    EXPECT_EQ(missing_sentence(outcome, static_cast<assets::Language>(1)),  // German
              "Tessarine ist installiert, aber Folgendes konnte nicht erstellt werden: die "
              "Desktopverknüpfung (IPersistFile::Save failed with 3), der Deinstallationseintrag "
              "in den Einstellungen (RegCreateKeyExW failed with 5) und der Dateityp .tessarine "
              "(made, but it holds \"Tessarine.Board?\" instead of \"Tessarine.Board\").");
    EXPECT_EQ(integration_log(outcome).back().detail,
              "missing the desktop shortcut, the uninstall entry in Settings, the .tessarine file "
              "type");
}

TEST(FinishIntegration, NothingAskedWithSkipRegistry) {
    const IntegrationOutcome outcome;
    EXPECT_TRUE(outcome.complete());
    EXPECT_EQ(missing_sentence(outcome), "");
    const std::vector<LogLine> log = integration_log(outcome);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].outcome, "skipped");
}

TEST(OneLine, JoinsLinesAndCutsAtACharacter) {
    EXPECT_EQ(one_line(""), "");
    EXPECT_EQ(one_line("New-Object : Cannot create type.\r\n    + CategoryInfo\r\n\r\nfake\r\n"),
              "New-Object : Cannot create type. + CategoryInfo fake");
    EXPECT_EQ(one_line("a\xFF"), "a\xEF\xBF\xBD");
    const std::string long_text = std::string(399, 'x') + "\xC3\xA9" + "tail";
    EXPECT_EQ(one_line(long_text), std::string(399, 'x') + "...");
}

}  // namespace
}  // namespace tessarine

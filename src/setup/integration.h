// What the install asks of the shell, item by item, and what became of each: the shortcuts, each
// value of the uninstall entry and the file type's keys. The post-install script is the first way
// to make them; whatever does not read back as asked afterwards the program makes itself with the
// registry API and the shell link, and then reads back again. Everything here is portable: the
// reads and writes go through the machine's registry and shell (host/machine.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "assets/texts.h"
#include "base/product.h"
#include "host/machine.h"
#include "host/shell_values.h"
#include "setup/post_install_script.h"
#include "storage/program_files.h"

namespace tessarine {

// The parts of the install that the page names when they are missing; each item belongs to one.
enum class IntegrationPart {
    desktop_shortcut,
    start_menu_shortcut,
    uninstall_shortcut,
    uninstall_entry,
    file_type,
    // The icon and the loader beside the program, which the install writes and reads back first.
    icon_file,
    loader_file,
};

// One value under HKEY_CURRENT_USER. `also_accepted` is a second text that reads back as right:
// the install date of the day before, for a script that ran over midnight.
struct RegistryItem {
    std::wstring key;
    std::wstring name;  // empty: the key's default value
    host::RegistryValue value;
    std::wstring also_accepted{};
};

struct ShortcutItem {
    Path path;
    host::ShortcutFacts facts;
};

struct IntegrationItem {
    IntegrationPart part;
    std::string name;  // for the log: "uninstall entry DisplayName", "desktop shortcut C:\..."
    std::variant<RegistryItem, ShortcutItem> what;
};

// Everything the post-install script built from `inputs` makes, with the values it writes: the
// shortcuts asked for, the uninstall entry's values and the file type's four default values.
// `install_date` is the date the program writes as InstallDate (eight digits, local time), and
// `date_before` the date when the script started, which reads back as right too.
std::vector<IntegrationItem> integration_plan(const PostInstallScriptInputs& inputs,
                                              std::wstring_view install_date,
                                              std::wstring_view date_before);

// Which way made an item, as the log says it.
enum class ItemWay {
    script,         // read back as asked after the script ran
    already_there,  // read back as asked, and the script could not run
    program,        // made by the program, and read back as asked
    none,           // missing: neither way made it
};

struct ItemOutcome {
    IntegrationPart part;
    std::string name;
    ItemWay way;
    std::string why{};  // for `none`: the system's words, or what reads back instead
};

// What the script step did: it did not run (no script file, no PowerShell), or it ran, with its
// exit status and the first line it wrote to its standard error.
struct ScriptRun {
    bool ran = false;
    std::uint32_t exit_code = 0;
    std::string errors{};
};

// A tool's error text for one line of the log: valid UTF-8, each run of spaces, tabs and line
// breaks one space, no white space at either end, and at most 400 bytes (cut at a character's
// start, then
// "...").
[[nodiscard]] std::string one_line(std::string_view errors);

// The outcome of the shell integration, which the page, --silent and the log all read.
struct IntegrationOutcome {
    bool asked = false;  // false with skipRegistry: nothing was asked for
    ScriptRun script{};
    std::vector<ItemOutcome> items{};

    // Whether every item asked for is there.
    [[nodiscard]] bool complete() const;
    // Whether every value of the uninstall entry is there.
    [[nodiscard]] bool registered() const;
};

// Adds the icon and the loader files that the install could not write (storage/program_files.h)
// to the outcome as missing items, each with the system's words, so that the page names them, the
// log has their lines and the exit status counts them.
void add_missing_files(IntegrationOutcome& outcome, std::span<const PlaceFailure> missing);

// Why an item does not read back as asked, or nothing when it does.
[[nodiscard]] std::optional<std::string> item_problem(const IntegrationItem& item,
                                                      host::Registry& registry, host::Shell& shell);

// Reads back each item of `plan`; makes each that is missing or different with the program's own
// way and reads it back again; then refreshes the shell once, when the script ran or the program
// made anything.
[[nodiscard]] IntegrationOutcome finish_integration(const std::vector<IntegrationItem>& plan,
                                                    const ScriptRun& script,
                                                    host::Registry& registry, host::Shell& shell);

// The page's sentence for what is missing: "Tessarine is installed, but the desktop shortcut (the
// system's words) could not be made." Empty when nothing is missing.
// The sentence is in `language`; the reasons stay as they were found.
[[nodiscard]] std::string missing_sentence(const IntegrationOutcome& outcome,
                                           assets::Language language = assets::Language::english);

// The exit status of --silent after an install that placed the program: installed, not
// registered (a value of the uninstall entry is missing), or not integrated (the entry is there,
// a shortcut, the file type, the icon or the loader file is not).
[[nodiscard]] product::SilentExit silent_exit_for(const IntegrationOutcome& outcome);

// The log's lines for the outcome: one per item (its name, "ok" or "missing", and the way or the
// reason), then the whole ("shell integration", "complete" or "incomplete", the parts missing).
struct LogLine {
    std::string step;
    std::string outcome;
    std::string detail{};
};
[[nodiscard]] std::vector<LogLine> integration_log(const IntegrationOutcome& outcome);

}  // namespace tessarine

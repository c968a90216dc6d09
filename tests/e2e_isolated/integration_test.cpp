// The shell integration of an install on the machines where PowerShell carries out every line of
// the post-install script, does nothing, refuses it, runs it in Constrained Language Mode or is
// missing, in the page course, in --silent and in --repair after the loss of a shortcut, a value
// and the icon file: every item ends up present, with the values the
// script writes, and the log names the way that made each. The cases share the prefix's HKCU and
// Desktop, so they run one after another; each takes a second or two.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <sstream>

#include "base/product.h"
#include "host/system.h"
#include "setup/post_install_script.h"
#include "support/harness.h"
#include "support/installed_state.h"

namespace tessarine::test {
namespace {

using testing::HasSubstr;

std::string text(const fs::path& path) { return narrow(path.native()); }

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Whether `text` matches `pattern`, in which each "*" stands for any run of characters.
bool glob_match(std::string_view pattern, std::string_view text) {
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos) return pattern == text;
    if (!text.starts_with(pattern.substr(0, star))) return false;
    for (std::size_t at = star; at <= text.size(); ++at) {
        if (glob_match(pattern.substr(star + 1), text.substr(at))) return true;
    }
    return false;
}

// The PowerShell stand-in's file, moved aside while a case wants no PowerShell at all.
class PowerShellAway {
public:
    PowerShellAway() {
        wchar_t system[MAX_PATH];
        GetSystemDirectoryW(system, MAX_PATH);
        path_ = fs::path(system) / "WindowsPowerShell" / "v1.0" / "powershell.exe";
        fs::rename(path_, aside());
    }
    ~PowerShellAway() { fs::rename(aside(), path_); }
    PowerShellAway(const PowerShellAway&) = delete;
    PowerShellAway& operator=(const PowerShellAway&) = delete;

private:
    fs::path aside() const { return fs::path(path_).replace_extension(".away"); }
    fs::path path_;
};

// One line of the step log, split at its tabs.
struct LogLine {
    std::string step, outcome, detail;
};

std::vector<LogLine> log_of(const fs::path& file) {
    std::vector<LogLine> lines;
    for (const std::string& line : read_lines(file)) {
        std::vector<std::string> fields;
        std::istringstream in(line.ends_with("\r") ? line.substr(0, line.size() - 1) : line);
        for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
        fields.resize(4);
        lines.push_back({fields[1], fields[2], fields[3]});
    }
    return lines;
}

enum class Course { page, silent, repair };

struct Mode {
    const char* name;            // the stand-in's mode, or "missing"
    const char* shortcuts_way;   // the log's word for each shortcut
    const char* registry_way;    // ... and for each registry value
    const char* powershell_run;  // what the log's "run powershell" line holds
};

const Mode kModes[] = {
    {"run", "made by the script", "made by the script", "exit status 0\tfake powershell"},
    {"nothing", "made by the program", "made by the program", "exit status 0\tfake powershell"},
    {"refuse", "made by the program", "made by the program",
     "exit status 1\tFile *cannot be loaded because running scripts is disabled on this system.*"},
    {"constrained", "made by the program", "made by the script",
     "exit status 1\tNew-Object : Cannot create type. Only core types are supported in this "
     "language mode.*"},
    {"missing", "made by the program", "made by the program", "failed\tCreateProcessW: *"},
};

// What the install left, with the case's own folder written as <root>: every value under the
// product's keys and each shortcut. The install date is the same in every case of a run.
std::map<std::string, std::string> leftovers(const Sandbox& sandbox) {
    std::map<std::string, std::string> found = product_registry();
    const fs::path menu =
        sandbox.appdata / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Tessarine";
    for (const fs::path& link : {shell_desktop() / "Tessarine.lnk", menu / "Tessarine.lnk",
                                 menu / "Uninstall Tessarine.lnk"}) {
        std::optional<Shortcut> shortcut = read_shortcut(link);
        found["shortcut " + replaced(text(link), text(sandbox.root), "<root>")] =
            shortcut ? testing::PrintToString(*shortcut) : "<none>";
    }
    for (auto& [name, value] : found) value = replaced(value, text(sandbox.root), "<root>");
    return found;
}

// What the first row must find, written out: the values of an install into
// <root>\Apps ‛’ é\Tessarine with both shortcuts, on this day, of this program's size.
// Wine's shell link keeps a target's path text in the ANSI code page, so the targets read back
// with "?" for the character it does not have.
std::map<std::string, std::string> first_row() {
    const std::string dir = "<root>\\Apps \u201b\u2019 \u00e9\\Tessarine";
    const std::string ansi_dir = "<root>\\Apps ?\u2019 \u00e9\\Tessarine";
    const std::string program = dir + "\\Tessarine.exe";
    const std::string icon = dir + "\\Tessarine.ico";
    const std::string web = TESSARINE_WEB_ADDRESS;
    const std::string entry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessarine\\";
    const std::string menu = "shortcut <root>\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Tessarine\\";
    auto shortcut = [&](std::string_view arguments) {
        return "{" + ansi_dir + "\\Tessarine.exe | " + std::string(arguments) + " | " + icon +
               " | " + dir + "}";
    };
    const std::uint64_t size = estimated_size_kib(fs::file_size(tessarine_exe()));
    return {
        {"Software\\Classes\\.tessarine\\", "REG_SZ Tessarine.Board"},
        {"Software\\Classes\\Tessarine.Board\\", "REG_SZ Tessarine Board"},
        {"Software\\Classes\\Tessarine.Board\\DefaultIcon\\", "REG_SZ \"" + icon + "\",0"},
        {"Software\\Classes\\Tessarine.Board\\shell\\open\\command\\",
         "REG_SZ \"" + program + "\" \"%1\""},
        {entry + "DisplayIcon", "REG_SZ " + icon},
        {entry + "DisplayName", "REG_SZ Tessarine"},
        {entry + "DisplayVersion", "REG_SZ 1.0.0"},
        {entry + "EstimatedSize", "REG_DWORD " + std::to_string(size)},
        {entry + "HelpLink", "REG_SZ " + web + "/docs/"},
        {entry + "InstallDate", "REG_SZ " + narrow(host::local_date_digits())},
        {entry + "InstallLocation", "REG_SZ " + dir},
        {entry + "NoModify", "REG_DWORD 1"},
        {entry + "NoRepair", "REG_DWORD 1"},
        {entry + "Publisher", "REG_SZ Tessarine"},
        {entry + "QuietUninstallString", "REG_SZ \"" + program + "\" --uninstall --keep-boards"},
        {entry + "Shortcuts\\Desktop", "REG_DWORD 1"},
        {entry + "Shortcuts\\StartMenu", "REG_DWORD 1"},
        {entry + "URLInfoAbout", "REG_SZ " + web},
        {entry + "UninstallString", "REG_SZ \"" + program + "\" --uninstall"},
        {menu + "Tessarine.lnk", shortcut("")},
        {menu + "Uninstall Tessarine.lnk", shortcut("--uninstall")},
        {"shortcut " + text(shell_desktop() / "Tessarine.lnk"), shortcut("")},
    };
}

class Integration : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        delete_product_keys();
        fs::remove(shell_desktop() / "Tessarine.lnk");
    }

    // Installs with desktop and Start-menu shortcuts in `course` with the stand-in in `mode`, and
    // gives the log; failures of the course itself are reported here.
    static std::vector<LogLine> install(const Sandbox& sandbox, Course course, const Mode& mode) {
        const fs::path log = sandbox.root / "install.log";
        // A name outside the ANSI code page, which Wine's shell link keeps only in its item list.
        const fs::path install_dir = sandbox.root / wide("Apps \u201b\u2019 \u00e9") / "Tessarine";
        std::optional<PowerShellAway> away;
        const bool missing = std::string_view(mode.name) == "missing";
        if (missing && course != Course::repair) away.emplace();
        const Environment environment{{L"TESSARINE_FAKE_PS_SCRIPT", wide(mode.name)}};
        auto run = [&](std::vector<std::wstring> arguments, const Environment& extra) {
            Environment all = sandbox.environment();
            all.insert(all.end(), extra.begin(), extra.end());
            auto process = Process::start(tessarine_exe(), arguments, all);
            EXPECT_TRUE(process);
            if (process) {
                EXPECT_EQ(process->wait(60s), 0u);
            }
        };
        if (course == Course::repair) {
            // Installed where PowerShell works; then a shortcut, a value and the icon go.
            run({L"--silent", L"--install-dir", install_dir.native()},
                {{L"TESSARINE_FAKE_PS_SCRIPT", L"run"}});
            EXPECT_TRUE(fs::remove(shell_desktop() / "Tessarine.lnk"));
            EXPECT_EQ(RegDeleteKeyValueW(HKEY_CURRENT_USER,
                                         std::wstring(product::kUninstallKey.wtext()).c_str(),
                                         L"DisplayIcon"),
                      ERROR_SUCCESS);
            EXPECT_TRUE(fs::remove(install_dir / "Tessarine.ico"));
            if (missing) away.emplace();
            run({L"--repair", L"--log", log.native()}, environment);
            EXPECT_TRUE(fs::is_regular_file(install_dir / "Tessarine.ico"));
        } else if (course == Course::silent) {
            run({L"--silent", L"--install-dir", install_dir.native(), L"--log", log.native()},
                environment);
        } else {
            auto session = SetupSession::start(sandbox, {L"--log", log.native()}, environment);
            EXPECT_TRUE(session);
            if (session) {
                const std::string body =
                    "{\"installDir\":" + json_string(text(install_dir)) +
                    ",\"boardsDir\":" + json_string(text(sandbox.root / "Boards")) +
                    ",\"desktop\":true,\"startMenu\":true,\"launch\":false,\"startFresh\":false}";
                const std::string reply =
                    session->send(request("POST", "/api/setup/install", body)).value_or("");
                EXPECT_EQ(reply_status(reply), 200);
                EXPECT_EQ(reply_body(reply), R"({"ok":true,"launched":false})");
                session->close();
            }
        }
        return log_of(log);
    }
};

TEST_F(Integration, EveryModeAndCourseEndsWithEveryItemAsTheScriptMakesIt) {
    std::optional<std::map<std::string, std::string>> every_line;
    for (Course course : {Course::page, Course::silent, Course::repair}) {
        for (const Mode& mode : kModes) {
            const char* const courses[] = {"page", "silent", "repair"};
            const std::string name =
                std::string(courses[static_cast<int>(course)]) + ", " + mode.name;
            SCOPED_TRACE(name);
            clear();
            Sandbox sandbox("integration");
            const std::vector<LogLine> log = install(sandbox, course, mode);

            // Read from the registry and the file system, the same as the first row's.
            const std::map<std::string, std::string> found = leftovers(sandbox);
            if (!every_line) {
                every_line = found;
                // The entry's values, the file type's, the record of the shortcuts, the shortcuts.
                EXPECT_EQ(found.size(), 13u + 4u + 2u + 3u) << testing::PrintToString(found);
                for (const auto& [item, value] : found) EXPECT_NE(value, "<none>") << item;
                EXPECT_EQ(found, first_row()) << "the values the script writes, written out";
            }
            EXPECT_EQ(found, *every_line);

            // The log: the script's run, then one line per item with its way, then the whole.
            std::size_t items = 0;
            bool complete = false;
            for (const LogLine& line : log) {
                if (line.step == "run powershell") {
                    EXPECT_TRUE(glob_match(mode.powershell_run, line.outcome + "\t" + line.detail))
                        << line.outcome << "\t" << line.detail;
                }
                const bool shortcut = line.step.starts_with("desktop shortcut ") ||
                                      line.step.starts_with("start menu shortcut ") ||
                                      line.step.starts_with("uninstall shortcut ");
                const bool value = line.step.starts_with("uninstall entry ") ||
                                   line.step.starts_with("file type ");
                // A repair finds the items it did not lose as they were, whichever way reads
                // them back; those it lost are made by the mode's way.
                const bool lost = line.step.starts_with("desktop shortcut ") ||
                                  line.step == "uninstall entry DisplayIcon";
                if ((shortcut || value) && course == Course::repair && !lost) {
                    ++items;
                    EXPECT_EQ(line.outcome, "ok") << line.step;
                } else if (shortcut || value) {
                    ++items;
                    EXPECT_EQ(
                        line.outcome + "\t" + line.detail,
                        std::string("ok\t") + (shortcut ? mode.shortcuts_way : mode.registry_way))
                        << line.step;
                }
                complete =
                    complete || (line.step == "shell integration" && line.outcome == "complete");
            }
            EXPECT_EQ(items, 3u + 13u + 4u);
            EXPECT_TRUE(complete);
        }
    }
}

}  // namespace
}  // namespace tessarine::test

// The unattended install (--silent) of the real Tessarine.exe, with the PowerShell stand-in
// carrying out the post-install script (or doing nothing, when the program makes it all).
// These tests change HKCU, so they have a Wine prefix of their own and run one at a time.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

#include "support/harness.h"
#include "support/installed_state.h"
#include "support/stand_in_log.h"
#include "support/uninstall_fixture.h"

namespace tessarine::test {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr std::wstring_view kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessarine";
std::string text(const fs::path& path) { return narrow(path.native()); }

// What the installer manifest says, read from the copy beside the test programs: its switches and
// the answers it gives for exit statuses. A reader for the shape that make_manifests.py writes.
struct InstallerManifest {
    std::map<std::string, std::string> switches;
    std::map<std::uint32_t, std::string> responses;
};

InstallerManifest read_installer_manifest() {
    InstallerManifest manifest;
    std::optional<std::string> yaml =
        read_file(build_dir() / "winget" / "Tessarine.Tessarine.installer.yaml");
    EXPECT_TRUE(yaml) << "no installer manifest beside the tests";
    std::istringstream lines(yaml.value_or(""));
    std::string line, section;
    std::optional<std::uint32_t> code;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != ' ' && line[0] != '-')
            section = line.substr(0, line.find(':'));
        std::size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        std::string key = line.substr(0, colon), value = line.substr(colon + 2);
        if (section == "InstallerSwitches" && key.starts_with("  ")) {
            manifest.switches[key.substr(2)] = value;
        } else if (section == "ExpectedReturnCodes" && key == "- InstallerReturnCode") {
            code = static_cast<std::uint32_t>(std::stoul(value));
        } else if (section == "ExpectedReturnCodes" && key == "  ReturnResponse" && code) {
            manifest.responses[*code] = value;
        }
    }
    return manifest;
}

// The manifest's answer for an exit status: "success" for 0, else its ReturnResponse, else
// nothing (a package manager would report an unknown failure).
std::string response_for(std::optional<std::uint32_t> exit_code) {
    if (!exit_code) return "<still running>";
    if (*exit_code == 0) return "success";
    auto responses = read_installer_manifest().responses;
    auto found = responses.find(*exit_code);
    return found == responses.end() ? "<unmapped " + std::to_string(*exit_code) + ">"
                                    : found->second;
}

// The lines of a log file without their CR LF.
std::vector<std::string> log_lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(read_file(file).value_or(""));
    for (std::string line; std::getline(in, line);) {
        EXPECT_TRUE(line.ends_with("\r")) << "a line ends with CR LF: " << line;
        if (line.ends_with("\r")) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The step and outcome fields of each line, "step\toutcome", after checking every line's shape: a
// local timestamp to the millisecond, then two or three tab-separated fields.
std::vector<std::string> steps_in(const std::vector<std::string>& lines) {
    static const std::regex shape(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\t([^\t]+\t[^\t]+)(\t[^\t]+)?)");
    std::vector<std::string> steps;
    for (const std::string& line : lines) {
        std::smatch match;
        EXPECT_TRUE(std::regex_match(line, match, shape)) << line;
        steps.push_back(match.size() > 1 ? match[1].str() : line);
    }
    return steps;
}

// Whether `wanted` appear among `steps` in this order; a wanted step ending in "*" matches every
// step that begins with the rest.
bool contains_in_order(const std::vector<std::string>& steps,
                       const std::vector<std::string>& wanted) {
    auto at = steps.begin();
    for (const std::string& step : wanted) {
        at = std::find_if(at, steps.end(), [&](const std::string& s) {
            return step.ends_with("*") ? s.starts_with(step.substr(0, step.size() - 1)) : s == step;
        });
        if (at == steps.end()) return false;
    }
    return true;
}

class SilentInstall : public testing::Test {
protected:
    void SetUp() override {
        delete_product_keys();
        fs::remove(desktop_link());
    }
    void TearDown() override {
        delete_product_keys();
        fs::remove(desktop_link());
        for (const fs::path& program : removed_programs_) {
            EXPECT_TRUE(eventually([&] { return !fs::exists(program); }, 8s)) << text(program);
        }
    }

    // Runs the program with the sandbox's environment, the stand-in carrying out the script unless
    // `blocked`. Gives the exit status, or nothing when it still ran after a minute.
    std::optional<std::uint32_t> run(std::vector<std::wstring> arguments, bool blocked = false,
                                     const fs::path& program = tessarine_exe()) {
        auto process = Process::start(program, arguments, environment(blocked));
        if (!process) return std::nullopt;
        return process->wait(60s);
    }

    Environment environment(bool blocked = false) const {
        Environment environment = sandbox_.environment();
        if (!blocked) environment.emplace_back(L"TESSARINE_FAKE_PS_SCRIPT", L"run");
        return environment;
    }

    fs::path default_dir() const { return sandbox_.localappdata / "Programs" / "Tessarine"; }
    static fs::path desktop_link() { return shell_desktop() / "Tessarine.lnk"; }
    fs::path menu() const {
        return sandbox_.appdata / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Tessarine";
    }
    // The scripts that the stand-in was given, oldest first.
    std::vector<std::string> scripts() const {
        std::vector<std::string> scripts;
        for (const StandInRun& run :
             read_stand_in_log(sandbox_.powershell_log()).value_or(std::vector<StandInRun>{})) {
            scripts.push_back(run.file_bytes);
        }
        return scripts;
    }

    Sandbox sandbox_{"silent"};
    std::vector<fs::path> removed_programs_;  // or their folders, waited for at the end
};

TEST_F(SilentInstall, DefaultsInstallForTheUserWithBothShortcutsAndAnEntryThatReadsBack) {
    EXPECT_EQ(run({L"--silent"}), 0u);

    for (const char* name : {"Tessarine.exe", "Tessarine.ico", "WebView2Loader.dll"}) {
        EXPECT_TRUE(fs::is_regular_file(default_dir() / name)) << name;
    }
    EXPECT_EQ(read_file(default_dir() / "Tessarine.exe"), read_file(tessarine_exe()));
    EXPECT_EQ(read_shortcut(desktop_link()), shortcut_to(default_dir()));
    EXPECT_EQ(read_shortcut(menu() / "Tessarine.lnk"), shortcut_to(default_dir()));
    EXPECT_EQ(read_shortcut(menu() / "Uninstall Tessarine.lnk"),
              shortcut_to(default_dir(), "--uninstall"));
    EXPECT_EQ(entry_value(L"InstallLocation"), text(default_dir()));
    EXPECT_EQ(entry_value(L"DisplayVersion"), "1.0.0");
    EXPECT_EQ(entry_value(L"QuietUninstallString"),
              "\"" + text(default_dir() / "Tessarine.exe") + "\" --uninstall --keep-boards");
    EXPECT_TRUE(fs::is_directory(sandbox_.default_boards()));
    EXPECT_FALSE(fs::exists(sandbox_.settings_file()))
        << "the default boards folder is not recorded";
    EXPECT_FALSE(fs::exists(sandbox_.edge_log())) << "no page, no window, nothing launched";
    EXPECT_EQ(scripts().size(), 1u);
}

// A signed setup installs a signed program: the install copies the running image, so the
// installed Tessarine.exe is the signed file byte for byte, its signature included. The signed
// program is the one that the signing test (tests/release/signing_test.sh) makes with a
// throw-away certificate.
TEST_F(SilentInstall, TheInstalledProgramKeepsTheSetupsSignatureByteForByte) {
    const fs::path signed_program = build_dir() / "signing" / "Tessarine.exe";
    const std::optional<std::string> signed_bytes = read_file(signed_program);
    ASSERT_TRUE(signed_bytes) << "made by the signing test";
    const std::optional<std::string> unsigned_bytes = read_file(tessarine_exe());
    ASSERT_TRUE(unsigned_bytes);
    ASSERT_GT(signed_bytes->size(), unsigned_bytes->size()) << "the signature is appended";
    const fs::path setup = sandbox_.root / "downloads" / "TessarineSetup.exe";
    fs::create_directories(setup.parent_path());
    fs::copy_file(signed_program, setup);

    ASSERT_EQ(run({L"--silent"}, false, setup), 0u);
    const fs::path installed = default_dir() / "Tessarine.exe";
    EXPECT_EQ(read_file(installed), signed_bytes);
    // A repair by the installed copy finds its own file right and leaves it.
    EXPECT_EQ(run({L"--repair"}, false, installed), 0u);
    EXPECT_EQ(read_file(installed), signed_bytes);
}

TEST_F(SilentInstall, FollowsEveryOption) {
    const fs::path install_dir = sandbox_.root / wide("Apps \u00e9'") / "Tessarine";
    const fs::path boards = sandbox_.root / "My Boards";
    const fs::path log = sandbox_.root / "install.log";
    EXPECT_EQ(run({L"--no-desktop-shortcut", L"--silent", L"--install-dir", install_dir.native(),
                   L"--boards-dir", boards.native(), L"--no-start-menu", L"--launch", L"--log",
                   log.native()}),
              0u);

    EXPECT_EQ(read_file(install_dir / "Tessarine.exe"), read_file(tessarine_exe()));
    EXPECT_FALSE(fs::exists(default_dir()));
    EXPECT_TRUE(fs::is_directory(boards));
    EXPECT_EQ(read_file(sandbox_.settings_file()),
              "{\"storageRoot\":\"" +
                  std::regex_replace(text(boards), std::regex(R"(\\)"), R"(\\)") + "\"}");
    EXPECT_FALSE(fs::exists(desktop_link()));
    EXPECT_FALSE(fs::exists(menu()));
    EXPECT_EQ(entry_value(L"InstallLocation"), text(install_dir));
    ASSERT_EQ(scripts().size(), 1u);
    EXPECT_THAT(scripts()[0], Not(HasSubstr("CreateShortcut(")));
    EXPECT_THAT(log_lines(log).back(), testing::EndsWith("\texit\t0"));

    // The launched copy is the installed program, which shows its setup page; close it.
    EXPECT_THAT(read_file(log).value_or(""),
                HasSubstr("\tlaunch " + text(install_dir / "Tessarine.exe") + "\tok\r\n"));
    // A loaded machine takes its time to start a second program and its window.
    auto edge = wait_for_edge_start(sandbox_.edge_log(), 60s);
    ASSERT_TRUE(edge) << "the installed copy showed no page";
    auto port = app_address(*edge);
    ASSERT_TRUE(port);
    EXPECT_TRUE(talk(*port, request("POST", "/api/setup/close?explicit=1")));
}

TEST_F(SilentInstall, EachUsageErrorChangesNothing) {
    const fs::path log = sandbox_.root / "refused.log";
    const std::vector<std::wstring> cases[] = {
        {L"--silent", L"--install-dir"},
        {L"--silent", L"--install-dir", L"Apps\\Tessarine"},
        {L"--silent", L"--install-dir", L"C:Apps"},
        {L"--silent", L"--install-dir", L"--launch"},
        {L"--silent", L"--boards-dir"},
        {L"--silent", L"--boards-dir", L"\\Boards"},
        {L"--silent", L"--log"},
        {L"--silent", L"--log", log.native(), L"--boards-dir", L"Boards"},
    };
    const std::vector<std::string> before = tree_state(sandbox_.root);
    for (const auto& arguments : cases) {
        SCOPED_TRACE(narrow(arguments.back()));
        EXPECT_EQ(response_for(run(arguments)), "invalidParameter");
        std::vector<std::string> steps;
        if (fs::exists(log)) {
            steps = steps_in(log_lines(log));
            fs::remove(log);
        }
        EXPECT_EQ(tree_state(sandbox_.root), before);
        EXPECT_EQ(entry_value(L"DisplayName"), std::nullopt);
        if (arguments[1] == L"--log" && arguments.size() > 2) {
            EXPECT_EQ(steps, (std::vector<std::string>{"start\tsilent install",
                                                       "command line\trefused", "exit\t1"}));
        }
    }
}

TEST_F(SilentInstall, AnUpgradeKeepsTheRecordedFoldersAndTheShortcutTheUserRemoved) {
    const fs::path install_dir = sandbox_.root / "Apps" / "Tessarine";
    const fs::path boards = sandbox_.root / "My Boards";
    ASSERT_EQ(run({L"--silent", L"--install-dir", install_dir.native(), L"--boards-dir",
                   boards.native()}),
              0u);
    const std::optional<std::string> settings = read_file(sandbox_.settings_file());
    ASSERT_TRUE(settings);
    ASSERT_TRUE(fs::remove(desktop_link())) << "the user removes the desktop shortcut";

    EXPECT_EQ(run({L"--silent"}), 0u);
    EXPECT_FALSE(fs::exists(default_dir())) << "upgraded in place";
    EXPECT_EQ(read_file(install_dir / "Tessarine.exe"), read_file(tessarine_exe()));
    EXPECT_EQ(entry_value(L"InstallLocation"), text(install_dir));
    EXPECT_EQ(read_file(sandbox_.settings_file()), settings) << "the recorded boards folder";
    EXPECT_FALSE(fs::exists(desktop_link()));
    EXPECT_EQ(read_shortcut(menu() / "Tessarine.lnk"), shortcut_to(install_dir));
    ASSERT_EQ(scripts().size(), 2u);
    EXPECT_THAT(scripts()[1], Not(HasSubstr("$d = ")));

    // Asked for, the shortcut comes back.
    EXPECT_EQ(run({L"--silent", L"--desktop-shortcut"}), 0u);
    EXPECT_EQ(read_shortcut(desktop_link()), shortcut_to(install_dir));

    // The default boards folder chosen again is what the settings file names afterwards, and the
    // file's other entries stay.
    write_file(sandbox_.settings_file(), "{\"zoom\":2,\"storageRoot\":" + json_string(text(boards)) +
                                             ",\"theme\":\"dark\"}");
    EXPECT_EQ(run({L"--silent", L"--boards-dir", sandbox_.default_boards().native()}), 0u);
    EXPECT_EQ(read_file(sandbox_.settings_file()),
              "{\"zoom\":2,\"storageRoot\":" + json_string(text(sandbox_.default_boards())) +
                  ",\"theme\":\"dark\"}");
    fs::remove_all(boards);
    fs::remove_all(sandbox_.default_boards());
    EXPECT_EQ(run({L"--silent"}), 0u);
    EXPECT_TRUE(fs::is_directory(sandbox_.default_boards()));
    EXPECT_FALSE(fs::exists(boards)) << "the old folder is not used again";
}

TEST_F(SilentInstall, AFolderVariableThatIsNoFullPathFailsItAndMakesNothing) {
    struct Case {
        std::wstring variable, value;
        std::string why;
    };
    const Case cases[] = {
        {L"APPDATA", L"", "APPDATA is empty"},
        {L"APPDATA", L"Roaming", "APPDATA is not a full path: Roaming"},
        {L"LOCALAPPDATA", L"", "LOCALAPPDATA is empty"},
        {L"USERPROFILE", L"", "USERPROFILE is empty"},
    };
    const fs::path work = sandbox_.root / "work";
    fs::create_directories(work);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const fs::path log = sandbox_.root / "environment.log";
        fs::remove(log);
        Environment changed = environment();
        changed.emplace_back(c.variable, c.value);
        auto process =
            Process::start(tessarine_exe(), {L"--silent", L"--log", log.native()}, changed, work);
        ASSERT_TRUE(process);
        EXPECT_EQ(response_for(process->wait(60s)), "contactSupport");
        EXPECT_THAT(read_file(log).value_or(""), HasSubstr("\tenvironment\tfailed\t" + c.why + "\r\n"));
        EXPECT_THAT(names_in(work), testing::IsEmpty());
        EXPECT_FALSE(fs::exists(default_dir()));
    }
    EXPECT_TRUE(scripts().empty());

    // A temporary folder that is no full path holds no script; the program makes the entries itself.
    const fs::path log = sandbox_.root / "temp.log";
    Environment changed = environment();
    changed.emplace_back(L"TMP", L".");
    auto process =
        Process::start(tessarine_exe(), {L"--silent", L"--log", log.native()}, changed, work);
    ASSERT_TRUE(process);
    EXPECT_EQ(response_for(process->wait(60s)), "success");
    EXPECT_THAT(read_file(log).value_or(""),
                HasSubstr("\twrite script\tleft alone\tTMP is not a full path: .\r\n"));
    EXPECT_THAT(names_in(work), testing::IsEmpty());
    EXPECT_TRUE(scripts().empty());
}

TEST_F(SilentInstall, AFailedCopyGivesItsCodeAndAnEntryIsMadeWithoutTheScript) {
    write_file(sandbox_.root / "occupied", "a file");
    fs::create_directories(sandbox_.root / "blocked" / "Tessarine.exe");
    struct Case {
        fs::path install_dir;
        std::string last_step;  // the log's line before the exit, as a pattern
    };
    const Case cases[] = {
        {sandbox_.root / "occupied",
         R"(install folder .*occupied\trefused\tThe install folder ".*occupied" is a file, not a )"
         R"(folder\. Choose a folder\.)"},
        {sandbox_.root / "occupied" / "Tessarine",
         R"(install folder .*occupied\\Tessarine\tfailed\tCreateDirectoryW: .+ \(os error 183\))"},
        {sandbox_.root / "blocked",
         R"(copy to .*blocked\\Tessarine\.exe\tfailed\tCreateFileW: .+ \(os error 5\))"},
        // A device name is no folder, wherever it lies.
        {sandbox_.root / "device" / "NUL",
         R"(install folder .*device\\NUL\tfailed\tCreateDirectoryW: .+ \(os error 267\))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.install_dir));
        const fs::path log = sandbox_.root / "failed.log";
        EXPECT_EQ(response_for(run({L"--silent", L"--install-dir", c.install_dir.native(), L"--log",
                                    log.native()})),
                  "contactSupport");
        std::vector<std::string> lines = log_lines(log);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_THAT(lines[lines.size() - 2], testing::MatchesRegex(".*\t" + c.last_step));
        EXPECT_EQ(std::ranges::count_if(lines, [](const std::string& line) {
                      return line.find("\tinstall folder ") != std::string::npos;
                  }),
                  1)
            << "the install folder's step is logged once, with its outcome";
        fs::remove(log);
    }
    EXPECT_EQ(read_file(sandbox_.root / "occupied"), "a file");
    EXPECT_TRUE(fs::is_directory(sandbox_.root / "blocked" / "Tessarine.exe"));
    EXPECT_TRUE(scripts().empty());
    EXPECT_EQ(entry_value(L"DisplayName"), std::nullopt);

    // A PowerShell that does nothing: the program makes the entry itself.
    EXPECT_EQ(response_for(run({L"--silent"}, /*blocked=*/true)), "success");
    EXPECT_TRUE(fs::is_regular_file(default_dir() / "Tessarine.exe"));
    EXPECT_EQ(entry_value(L"InstallLocation"), text(default_dir()));

    // An entry left by an earlier install elsewhere is made to name this one.
    const fs::path elsewhere = sandbox_.root / "Elsewhere" / "Tessarine";
    EXPECT_EQ(response_for(run({L"--silent", L"--install-dir", elsewhere.native()}, true)),
              "success");
    EXPECT_EQ(entry_value(L"InstallLocation"), text(elsewhere));
}

TEST_F(SilentInstall, LogsASilentInstallAndASilentUninstallStepByStep) {
    const fs::path log = sandbox_.root / wide("logs \u00fc") / "setup.log";
    fs::create_directories(log.parent_path());
    ASSERT_EQ(run({L"--silent", L"--log", log.native()}), 0u);
    const std::string program = text(default_dir() / "Tessarine.exe");
    const std::vector<std::string> first = log_lines(log);
    EXPECT_TRUE(contains_in_order(
        steps_in(first),
        {"start\tsilent install", "earlier install\tnone recorded", "desktop shortcut\tyes",
         "start menu shortcuts\tyes", "install folder " + text(default_dir()) + "\tok",
         "copy to " + program + "\tok", "write " + text(default_dir() / "Tessarine.ico") + "\tok",
         "write " + text(default_dir() / "WebView2Loader.dll") + "\tok",
         "boards folder " + text(sandbox_.default_boards()) + "\tok",
         "settings file\tunchanged: the boards folder is the default",
         "start menu folder " + text(menu()) + "\tok",
         "write script " + text(sandbox_.temp) + "\\*", "run powershell\texit status 0",
         "delete script\tok", "uninstall entry DisplayName\tok", "shell integration\tcomplete",
         "exit\t0"}))
        << testing::PrintToString(first);

    // A second run appends; a log in a folder that is not there is not written, and its folder is
    // not made.
    const fs::path nowhere = sandbox_.root / "no such folder" / "setup.log";
    ASSERT_EQ(run({L"--silent", L"--log", log.native()}), 0u);
    ASSERT_EQ(run({L"--silent", L"--log", nowhere.native()}), 0u);
    const std::vector<std::string> both = log_lines(log);
    ASSERT_GT(both.size(), first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), both.begin()));
    EXPECT_THAT(both[first.size()], HasSubstr("\tstart\tsilent install\t"));
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));

    // The uninstall that the entry's QuietUninstallString starts, with a log of its own.
    const fs::path uninstall_log = sandbox_.root / "uninstall.log";
    removed_programs_.push_back(default_dir());  // the folder goes last, once it is empty
    EXPECT_EQ(run({L"--uninstall", L"--keep-boards", L"--log", uninstall_log.native()}, false,
                  default_dir() / "Tessarine.exe"),
              0u);
    const std::vector<std::string> steps = steps_in(log_lines(uninstall_log));
    EXPECT_TRUE(contains_in_order(
        steps, {"start\tsilent uninstall, boards kept",
                "keep boards " + text(sandbox_.default_boards()) + "\tkept",
                "remove " + text(sandbox_.appdata / "Tessarine") + "\tnot there",
                "delete " + text(desktop_link()) + "\tok", "remove " + text(menu()) + "\tok",
                "reg delete HKCU\\" + narrow(kUninstallKey) + "\texit status 0",
                "reg delete HKCU\\Software\\Classes\\.tessarine\texit status 0",
                "reg delete HKCU\\Software\\Classes\\Tessarine.Board\texit status 0"}))
        << testing::PrintToString(steps);
    // A copy of the program in the temporary folder removes the files (the line's detail names
    // the copy and the files).
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), "self-removal\tstarted") << testing::PrintToString(steps);
    EXPECT_EQ(entry_value(L"DisplayName"), std::nullopt);
}

TEST_F(SilentInstall, TheManifestsSwitchesInstallWhereTheyAskAndLog) {
    const InstallerManifest manifest = read_installer_manifest();
    const fs::path install_dir = sandbox_.root / "winget location" / "Tessarine";
    const fs::path log = sandbox_.root / "winget logs" / "install.log";
    fs::create_directories(log.parent_path());
    auto fill = [](std::string switches, std::string_view marker, const fs::path& path) {
        std::size_t at = switches.find(marker);
        EXPECT_NE(at, std::string::npos) << switches;
        if (at != std::string::npos) switches.replace(at, marker.size(), text(path));
        return switches;
    };
    for (const char* mode : {"Silent", "SilentWithProgress"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(manifest.switches.contains(mode));
        // As winget puts it together: the installer, the mode's switches, then the log and the
        // location switches with their markers replaced.
        const std::string command_line =
            "\"" + text(tessarine_exe()) + "\" " + manifest.switches.at(mode) + " " +
            fill(manifest.switches.at("Log"), "<LOGPATH>", log) + " " +
            fill(manifest.switches.at("InstallLocation"), "<INSTALLPATH>", install_dir);
        auto process =
            Process::start_command_line(tessarine_exe(), wide(command_line), environment());
        ASSERT_TRUE(process);
        EXPECT_EQ(response_for(process->wait(60s)), "success") << command_line;
        EXPECT_EQ(entry_value(L"InstallLocation"), text(install_dir));
        EXPECT_THAT(log_lines(log).back(), testing::EndsWith("\texit\t0"));
        fs::remove(log);
    }
}

TEST_F(SilentInstall, ARepairRestoresWhatWentMissingAndNothingElse) {
    const fs::path install_dir = sandbox_.root / "Apps" / "Tessarine";
    const fs::path boards = sandbox_.root / "My Boards";
    ASSERT_EQ(run({L"--silent", L"--install-dir", install_dir.native(), L"--boards-dir",
                   boards.native()}),
              0u);
    // Installed on another day: the repair keeps that day.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, std::wstring(kUninstallKey).c_str(),
                              L"InstallDate", REG_SZ, L"20250102", 9 * sizeof(wchar_t)),
              ERROR_SUCCESS);
    write_file(boards / "plan.tessarine", "{\"board\":1}");
    fs::create_directories(boards / "Work");
    write_file(boards / "Work" / "ideas.tessarine", "{\"board\":2}");
    const std::map<std::string, std::string> registry = product_registry();
    const std::vector<std::string> boards_before = tree_state(boards);
    const std::optional<std::string> settings = read_file(sandbox_.settings_file());
    const std::optional<Shortcut> desktop = read_shortcut(desktop_link());
    ASSERT_TRUE(settings && desktop);
    ASSERT_EQ(registry.at(narrow(kUninstallKey) + "\\Shortcuts\\Desktop"), "REG_DWORD 1")
        << "the install recorded its shortcuts";

    // A shortcut, a registry value and the icon file go missing.
    ASSERT_TRUE(fs::remove(desktop_link()));
    ASSERT_EQ(RegDeleteKeyValueW(HKEY_CURRENT_USER, std::wstring(kUninstallKey).c_str(),
                                 L"DisplayIcon"),
              ERROR_SUCCESS);
    ASSERT_TRUE(fs::remove(install_dir / "Tessarine.ico"));
    const fs::path log = sandbox_.root / "repair.log";

    EXPECT_EQ(run({L"--repair", L"--log", log.native()}), 0u);

    EXPECT_EQ(read_shortcut(desktop_link()), desktop);
    EXPECT_EQ(product_registry(), registry);
    EXPECT_TRUE(fs::is_regular_file(install_dir / "Tessarine.ico"));
    EXPECT_EQ(tree_state(boards), boards_before) << "the boards are as they were, byte for byte";
    EXPECT_EQ(read_file(sandbox_.settings_file()), settings);
    EXPECT_FALSE(fs::exists(sandbox_.default_boards()));
    EXPECT_FALSE(fs::exists(sandbox_.edge_log())) << "no page, no window";
    const std::vector<std::string> steps = steps_in(log_lines(log));
    EXPECT_TRUE(contains_in_order(
        steps, {"start\trepair", "recorded install\tfound",
                "copy to " + text(install_dir / "Tessarine.exe") + "\tunchanged: the file is right",
                "write " + text(install_dir / "Tessarine.ico") + "\tok",
                "write " + text(install_dir / "WebView2Loader.dll") +
                    "\tunchanged: the file is right",
                "desktop shortcut\tyes", "start menu shortcuts\tyes",
                "run powershell\texit status 0",
                "desktop shortcut " + text(desktop_link()) + "\tok",
                "uninstall entry DisplayIcon\tok", "shell integration\tcomplete", "exit\t0"}))
        << testing::PrintToString(steps);
    EXPECT_THAT(steps, Not(testing::Contains(testing::StartsWith("boards folder"))));
    EXPECT_THAT(steps, Not(testing::Contains(testing::StartsWith("settings file"))));

    // With --silent too, as a package manager gives it; a shortcut the install did not make is
    // not made by a repair.
    ASSERT_EQ(run({L"--silent", L"--no-start-menu"}), 0u);
    ASSERT_GT(fs::remove_all(menu()), 0u);
    const std::map<std::string, std::string> upgraded = product_registry();
    EXPECT_EQ(run({L"--silent", L"--repair"}), 0u);
    EXPECT_FALSE(fs::exists(menu()));
    EXPECT_EQ(product_registry(), upgraded);
}

TEST_F(SilentInstall, ARepairWithNothingInstalledSaysSoAndChangesNothing) {
    const fs::path log = sandbox_.root / "repair.log";
    const std::vector<std::string> before = tree_state(sandbox_.root);
    EXPECT_EQ(run({L"--repair", L"--log", log.native()}), 5u);
    EXPECT_EQ(response_for(run({L"--silent", L"--repair"})), "custom");
    std::vector<std::string> after = tree_state(sandbox_.root);
    std::erase_if(after, [](const std::string& entry) { return entry.starts_with("repair.log"); });
    EXPECT_EQ(after, before);
    EXPECT_TRUE(product_registry().empty());
    EXPECT_EQ(steps_in(log_lines(log)),
              (std::vector<std::string>{"start\trepair", "recorded install\tnothing to repair",
                                        "exit\t5"}));
    EXPECT_TRUE(scripts().empty());
}

}  // namespace
}  // namespace tessarine::test

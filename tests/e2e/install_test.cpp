// The install route driven over the setup API of the real Tessarine.exe, with the PowerShell and
// Edge stand-ins recording what the program started.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <initializer_list>
#include <set>
#include <span>
#include <thread>

#include "assets/embedded.h"
#include "host/windows.h"
#include "support/harness.h"
#include "support/stand_in_log.h"

// tlhelp32.h needs the types of windows.h.
#include <tlhelp32.h>

namespace tessarine::test {
namespace {

// The UTF-8 byte order mark that the script must begin with. Windows PowerShell reads a script
// without it in the ANSI code page, which would garble a path with an accent or a typographic
// quote.
const std::string kBom = "\xEF\xBB\xBF";

std::string text(const fs::path& path) { return narrow(path.native()); }

// Builds the whole response, so that comparing it also checks the order of the headers and the
// length. Content-Length counts bytes, not characters.
std::string json_reply(std::string_view status, std::string_view body) {
    return "HTTP/1.1 " + std::string(status) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + std::string(body);
}
// An install's success reply (see is_installed_body).
MATCHER_P(IsInstalledReply, launched, "is the install's success reply") {
    // The flag has to match as well: a 200 that says launched true does not match
    // IsInstalledReply(false).
    return reply_status(arg) == 200 && is_installed_body(reply_body(arg), launched);
}

// The tests' reading of the success reply: exactly the reply with nothing missing, unless two
// installs run at once.
TEST(InstalledReply, IsExactlyTheSuccessWithItsLaunchFlag) {
    const std::string missing =
        R"({"ok":true,"launched":false,"missing":"Tessarine is installed, but ..."})";
    // The field alone is the verdict expected from is_installed_body, beside_another the one from
    // is_installed_body_beside_another.
    struct Case {
        std::string body;
        bool launched;
        bool alone, beside_another;
    };
    // Only the row with the missing text separates the two readings. The others pin the exactness:
    // a wrong launch flag, a single trailing space or an additional member is enough to be
    // refused.
    const Case cases[] = {
        {R"({"ok":true,"launched":false})", false, true, true},
        {R"({"ok":true,"launched":true})", true, true, true},
        {R"({"ok":true,"launched":true})", false, false, false},
        {missing, false, false, true},
        {R"({"ok":true,"launched":false} )", false, false, false},
        {R"({"ok":true,"launched":false,"extra":1})", false, false, false},
        {R"({"ok":false,"error":"Access is denied."})", false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(is_installed_body(c.body, c.launched), c.alone);
        EXPECT_EQ(is_installed_body_beside_another(c.body, c.launched), c.beside_another);
    }
}

// The body the page sends, with the folders first and then `flags` (",\"desktop\":true"...).
std::string install_body(const fs::path& install_dir, const fs::path& boards,
                         std::string_view flags = {}) {
    // The flags go in unescaped and bring their own leading comma. With none, the body holds just
    // the two folders, and json_string doubles the backslashes of each.
    return "{\"installDir\":" + json_string(text(install_dir)) +
           ",\"boardsDir\":" + json_string(text(boards)) + std::string(flags) + "}";
}

// A value between PowerShell's single quotes: the ASCII apostrophe and the four typographic single
// quotes each written twice.
std::string ps_value(std::string_view value) {
    // PowerShell takes the typographic single quotes for quote characters too, so one of them left
    // single inside a value would end the text early.
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        std::string_view rest = value.substr(i);
        bool typographic = false;
        for (std::string_view quote : {"\u2018", "\u2019", "\u201A", "\u201B"}) {
            // Compares whole byte sequences, since each of these quotes takes three bytes in
            // UTF-8.
            if (rest.starts_with(quote)) {
                out.append(quote).append(quote);
                // Steps to the last byte of the quote and leaves the final step to the loop: for
                // three bytes i grows by 2 here and by 1 there.
                i += quote.size() - 1;
                typographic = true;
                break;
            }
        }
        // At this point i stands on the quote's last byte. Without the jump that byte would be
        // copied once more and break the UTF-8.
        if (typographic) continue;
        // Writes the additional apostrophe, and the next line copies the original: O'Hara becomes
        // O''Hara.
        if (value[i] == '\'') out += '\'';
        out += value[i];
    }
    return out;
}

// `line` with each "{}" filled by the next value, left to right.
std::string fill(std::string_view line, std::initializer_list<std::string> values) {
    std::string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < line.size(); ++i) {
        // At the last character substr gives one character and does not throw. Only the template
        // is scanned, never a value already put in, so a path that contains {} stays as it is.
        if (line.substr(i, 2) == "{}" && value != values.end()) {
            out += *value++;
            // Skips the closing brace; the loop's own step passes the opening one.
            ++i;
        } else {
            out += line[i];
        }
    }
    // Reports values left over. With too few values, the unfilled {} stays in the line and shows
    // when the script is compared.
    EXPECT_EQ(value, values.end()) << line;
    return out;
}

struct ScriptPlaces {
    fs::path install_dir, home, appdata;
};

// The post-install script, line by line as the install must write it.
std::string expected_script(const ScriptPlaces& at, bool desktop, bool start_menu,
                            std::uint64_t estimated_size) {
    // The values are quoted once here, as fill() puts them in without change. A path passed to
    // fill() without ps_value would break the expected script as soon as it held an apostrophe.
    const std::string program = ps_value(text(at.install_dir / "Tessarine.exe"));
    const std::string icon = ps_value(text(at.install_dir / "Tessarine.ico"));
    const std::string dir = ps_value(text(at.install_dir));
    const fs::path menu =
        at.appdata / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Tessarine";
    const std::string web = TESSARINE_WEB_ADDRESS;

    // This line is expected even when neither kind of shortcut is asked for. With the 28 fixed
    // lines below, the shortest script has 29 lines, and one with both options has 32.
    std::vector<std::string> lines{"$ws = New-Object -ComObject WScript.Shell"};
    if (desktop) {
        // One shortcut is one script line. The C++ literals are joined without a newline, so a
        // break added between them would change the expected bytes.
        lines.push_back(
            fill("$d = $ws.CreateShortcut('{}'); $d.TargetPath = '{}'; $d.IconLocation = '{}'; "
                 "$d.WorkingDirectory = '{}'; $d.Save()",
                 {ps_value(text(shell_desktop() / "Tessarine.lnk")), program, icon, dir}));
    }
    if (start_menu) {
        lines.push_back(
            fill("$s = $ws.CreateShortcut('{}'); $s.TargetPath = '{}'; $s.IconLocation = '{}'; "
                 "$s.WorkingDirectory = '{}'; $s.Save()",
                 {ps_value(text(menu / "Tessarine.lnk")), program, icon, dir}));
        // The uninstall shortcut starts the same program and differs in its argument. It belongs
        // to the Start-menu option and has no counterpart on the desktop.
        lines.push_back(fill(
            "$u = $ws.CreateShortcut('{}'); $u.TargetPath = '{}'; $u.Arguments = '--uninstall'; "
            "$u.IconLocation = '{}'; $u.WorkingDirectory = '{}'; $u.Save()",
            {ps_value(text(menu / "Uninstall Tessarine.lnk")), program, icon, dir}));
    }
    // These lines do not depend on the options, and their order counts because the script is
    // compared byte for byte. In the command values the path stands in double quotes inside the
    // single-quoted text, so that a folder with spaces remains one argument.
    const std::string block[] = {
        R"($reg = 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarine')",
        R"(New-Item -Path $reg -Force | Out-Null)",
        R"(Set-ItemProperty -Path $reg -Name 'DisplayName' -Value 'Tessarine')",
        fill(R"(Set-ItemProperty -Path $reg -Name 'DisplayVersion' -Value '{}')", {"1.0.0"}),
        R"(Set-ItemProperty -Path $reg -Name 'Publisher' -Value 'Tessarine')",
        fill(R"(Set-ItemProperty -Path $reg -Name 'DisplayIcon' -Value '{}')", {icon}),
        fill(R"(Set-ItemProperty -Path $reg -Name 'InstallLocation' -Value '{}')", {dir}),
        R"(Set-ItemProperty -Path $reg -Name 'InstallDate' -Value (Get-Date -Format 'yyyyMMdd'))",
        fill(R"(Set-ItemProperty -Path $reg -Name 'EstimatedSize' -Value {} -Type DWord)",
             {std::to_string(estimated_size)}),
        R"(Set-ItemProperty -Path $reg -Name 'URLInfoAbout' -Value ')" + web + "'",
        R"(Set-ItemProperty -Path $reg -Name 'HelpLink' -Value ')" + web + "/docs/'",
        fill(R"(Set-ItemProperty -Path $reg -Name 'UninstallString' -Value '"{}" --uninstall')",
             {program}),
        fill(
            R"(Set-ItemProperty -Path $reg -Name 'QuietUninstallString' -Value '"{}" --uninstall --keep-boards')",
            {program}),
        R"(Set-ItemProperty -Path $reg -Name 'NoModify' -Value 1 -Type DWord)",
        R"(Set-ItemProperty -Path $reg -Name 'NoRepair' -Value 1 -Type DWord)",
        R"($extKey = 'HKCU:\Software\Classes\.tessarine')",
        R"(New-Item -Path $extKey -Force | Out-Null)",
        R"(Set-ItemProperty -Path $extKey -Name '(Default)' -Value 'Tessarine.Board')",
        R"($progKey = 'HKCU:\Software\Classes\Tessarine.Board')",
        R"(New-Item -Path $progKey -Force | Out-Null)",
        R"(Set-ItemProperty -Path $progKey -Name '(Default)' -Value 'Tessarine Board')",
        R"($icoKey = 'HKCU:\Software\Classes\Tessarine.Board\DefaultIcon')",
        R"(New-Item -Path $icoKey -Force | Out-Null)",
        fill(R"(Set-ItemProperty -Path $icoKey -Name '(Default)' -Value '"{}",0')", {icon}),
        R"($cmdKey = 'HKCU:\Software\Classes\Tessarine.Board\shell\open\command')",
        R"(New-Item -Path $cmdKey -Force | Out-Null)",
        fill(R"(Set-ItemProperty -Path $cmdKey -Name '(Default)' -Value '"{}" "%1"')", {program}),
        R"(Start-Process -FilePath 'ie4uinit.exe' -ArgumentList '-show' -WindowStyle Hidden -ErrorAction SilentlyContinue)",
    };
    // Guards against a lost comma: two neighbouring literals would silently join into one element,
    // and the count would fall to 27.
    static_assert(std::size(block) == 28);
    lines.insert(lines.end(), std::begin(block), std::end(block));
    std::string script;
    // The last line ends with a newline too, and there are no carriage returns.
    for (const std::string& line : lines) script += line + "\n";
    return script;
}

// EstimatedSize of the uninstall entry: the installed copy's size in KiB, at least 1.
std::uint64_t estimated_size(const fs::path& installed_program) {
    // Whole KiB, rounded down: 3,500,000 bytes give 3417. A file under 1024 bytes would give 0 and
    // is raised to 1.
    return std::max<std::uint64_t>(fs::file_size(installed_program) / 1024, 1);
}

// The length is passed along, so zero bytes within the icon or the DLL do not cut the copy short.
std::string bytes_of(std::span<const char> data) { return std::string(data.data(), data.size()); }

// Whether the folder holds the three installed files, byte for byte what they must be.
::testing::AssertionResult holds_installed_files(const fs::path& install_dir) {
    struct File {
        const char* name;
        std::optional<std::string> expected;
    };
    // The program is compared with the executable under test, the other two with the data embedded
    // in it. If the executable cannot be read its entry is empty, which equals no content, so the
    // check fails and does not pass by accident.
    const File files[] = {
        {"Tessarine.exe", read_file(tessarine_exe())},
        {"Tessarine.ico", bytes_of(assets::icon_file())},
        {"WebView2Loader.dll", bytes_of(assets::webview2_loader())},
    };
    for (const File& file : files) {
        auto got = read_file(install_dir / file.name);
        if (!got)
            return ::testing::AssertionFailure()
                   << file.name << " is missing in " << text(install_dir);
        if (*got != file.expected) {
            // Gives the size only, since printing the bytes of an executable would swamp the
            // message.
            return ::testing::AssertionFailure()
                   << file.name << " differs: " << got->size() << " bytes";
        }
    }
    return ::testing::AssertionSuccess();
}

// An unreadable log is reported as a failure and then treated as no runs, so the caller can go on.
// A log that does not exist has to read as an empty list, as the tests that expect no script rely
// on it.
std::vector<StandInRun> runs_in(const fs::path& log) {
    auto runs = read_stand_in_log(log);
    EXPECT_TRUE(runs) << "unreadable stand-in log " << text(log);
    return runs.value_or(std::vector<StandInRun>{});
}

// The arguments of the script's run: the file is the install's own, in the temporary folder.
::testing::AssertionResult runs_a_script_in(const StandInRun& run, const fs::path& temp) {
    const std::vector<std::string> head{"-NoProfile", "-ExecutionPolicy", "Bypass", "-File"};
    // The size is checked first. It keeps std::equal within the arguments and makes args[4] below
    // valid.
    if (run.args.size() != 5 || !std::equal(head.begin(), head.end(), run.args.begin())) {
        return ::testing::AssertionFailure() << run.raw;
    }
    const fs::path script(wide(run.args[4]));
    const std::string name = narrow(script.filename().native());
    // The folder must be the temporary folder itself, not one below it. The middle of the name is
    // left open because it differs between installs.
    if (script.parent_path() != temp || !name.starts_with("tessarine_setup_post-") ||
        !name.ends_with(".ps1")) {
        return ::testing::AssertionFailure() << "script file " << run.args[4];
    }
    return ::testing::AssertionSuccess();
}

// Starting is left to each test, so that it can first lay out files or choose the environment.
// Calls go start(), then install(), which needs a session. The sandbox is declared before the
// session, so the session is destroyed first, while the sandbox still exists.
class Install : public testing::Test {
protected:
    void start(Environment extra = {}) {
        auto started = SetupSession::start(sandbox_, {}, std::move(extra));
        ASSERT_TRUE(started);
        session_.emplace(std::move(*started));
    }
    void TearDown() override {
        // A test may have reset the session after closing it, in which case there is nothing to
        // close.
        if (session_) session_->close();
    }
    std::string install(std::string_view body) {
        return session_->send(request("POST", "/api/setup/install", body))
            .value_or("<no connection>");
    }
    std::vector<StandInRun> powershell_runs() { return runs_in(sandbox_.powershell_log()); }

    Sandbox sandbox_{"install"};
    std::optional<SetupSession> session_;
};

TEST_F(Install, PostInstallScriptHoldsTheLinesForTheOptionsWithEveryQuoteDoubled) {
    // The home and the settings folder carry quotes too, so that the quoted values are seen
    // with them. Names go through wide(): a narrow text would be read in the ANSI code page.
    const fs::path home = sandbox_.root / wide("O'Hara \u2018home\u2019");
    // Holds an accent, the two low and reversed typographic quotes and an apostrophe, while the
    // home folder has the other two quotes, so the folders together cover each quote that ps_value
    // doubles.
    const fs::path appdata = sandbox_.root / wide("Roaming \u00e9\u201a\u201b'");
    fs::create_directories(home / "Desktop");
    start({{L"USERPROFILE", home.native()}, {L"APPDATA", appdata.native()}});
    const fs::path menu =
        appdata / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Tessarine";

    struct Case {
        const char* folder;
        bool desktop, start_menu;
    };
    // The first three cases give neither option and then each one alone. The last two switch both
    // on, so that their quotes reach the desktop and the Start-menu lines.
    const Case cases[] = {
        {"Plain", false, false},
        {"Desk only", true, false},
        {"Menu only", false, true},
        {"A'B", true, true},
        {"Q\u2018\u2019\u201a\u201b R\u00e9sum\u00e9 \u00fcber", true, true},
    };
    // The log grows through the whole test, because the cases share one sandbox. Each install must
    // add exactly one run, and the newest is the last.
    std::size_t runs_before = 0;
    bool start_menu_asked = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path install_dir = sandbox_.root / "apps" / wide(c.folder) / "Tessarine";
        // Checks the test's own premise: if the conversion lost the quotes or accents, the case
        // would pass without trying them.
        ASSERT_NE(text(install_dir).find(c.folder), std::string::npos);
        std::string flags = std::string(",\"desktop\":") + (c.desktop ? "true" : "false") +
                            ",\"startMenu\":" + (c.start_menu ? "true" : "false") +
                            ",\"launch\":false,\"startFresh\":false";
        EXPECT_THAT(install(install_body(install_dir, sandbox_.root / "boards", flags)),
                    IsInstalledReply(false));
        EXPECT_TRUE(holds_installed_files(install_dir));

        std::vector<StandInRun> runs = powershell_runs();
        ASSERT_EQ(runs.size(), runs_before + 1) << "one PowerShell run per install";
        runs_before = runs.size();
        EXPECT_TRUE(runs_a_script_in(runs.back(), sandbox_.temp));
        // The size is taken from the copy just installed, so the expected script can only be built
        // after the install has answered.
        EXPECT_EQ(runs.back().file_bytes,
                  kBom + expected_script({install_dir, home, appdata}, c.desktop, c.start_menu,
                                         estimated_size(install_dir / "Tessarine.exe")));
        EXPECT_EQ(names_in(sandbox_.temp), std::set<std::string>{}) << "the script is deleted";

        // Remembers an earlier request, since nothing removes the folder between cases. A case
        // without the Start menu placed after one with it must still find the folder.
        start_menu_asked = start_menu_asked || c.start_menu;
        EXPECT_EQ(fs::is_directory(menu), start_menu_asked)
            << "the Start-menu folder only when asked";
    }
}

TEST_F(Install, SkipRegistryRunsNoScriptButMakesTheStartMenuFolder) {
    start();
    const fs::path install_dir = sandbox_.root / "apps" / "Tessarine";
    EXPECT_THAT(install(install_body(install_dir, sandbox_.root / "boards",
                                     R"(,"desktop":true,"startMenu":true,"skipRegistry":true)")),
                IsInstalledReply(false));
    EXPECT_TRUE(holds_installed_files(install_dir));
    EXPECT_TRUE(powershell_runs().empty());
    // Stronger than an empty list of runs: PowerShell was not started even once.
    EXPECT_FALSE(fs::exists(sandbox_.powershell_log()));
    EXPECT_EQ(names_in(sandbox_.temp), std::set<std::string>{}) << "no script file was written";
    const fs::path menu =
        sandbox_.appdata / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Tessarine";
    EXPECT_TRUE(fs::is_directory(menu));
    // The folder is made by the install itself but the shortcuts by the script, so without a
    // script it stays empty.
    EXPECT_EQ(names_in(menu), std::set<std::string>{});
}

TEST_F(Install, FailsWithTheSystemsWordsWhenTheFolderOrTheCopyCannotBeMade) {
    start();
    write_file(sandbox_.root / "occupied", "a file");
    // A folder stands where the program's file should go, so the install folder can be made but
    // the copy into it cannot.
    fs::create_directories(sandbox_.root / "blocked" / "Tessarine.exe");
    // Open without any sharing: it can be neither replaced nor renamed aside.
    const fs::path locked = sandbox_.root / "locked" / "Tessarine.exe";
    write_file(locked, "held");
    HANDLE held = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    struct Case {
        const char* label;
        fs::path install_dir;
        std::uint32_t code;
        bool names_program;  // the error begins with the program's path
    };
    // The codes are Windows error numbers: 183 is ERROR_ALREADY_EXISTS, 5 ERROR_ACCESS_DENIED and
    // 32 ERROR_SHARING_VIOLATION. The first failure comes at the folder, before any copy, so its
    // error does not begin with the program's path.
    const Case cases[] = {
        {"the install folder lies in a file", sandbox_.root / "occupied" / "Tessarine", 183, false},
        {"Tessarine.exe is a folder", sandbox_.root / "blocked", 5, true},
        {"Tessarine.exe is held open", locked.parent_path(), 32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a boards folder of its own, so that its absence below speaks for this
        // case alone.
        const fs::path boards = sandbox_.root / (std::string("boards of ") + c.label);
        std::string reply =
            install(install_body(c.install_dir, boards, R"(,"desktop":true,"startMenu":true)"));
        std::string body = reply_body(reply);
        // The expected reply is built from the body received, so this checks the status, the
        // headers and the length. The body's content is checked below.
        EXPECT_EQ(reply, json_reply("500 Internal Server Error", body));
        std::string head = R"({"ok":false,"error":")";
        if (c.names_program) {
            const std::string path = json_string(text(c.install_dir / "Tessarine.exe") + ": ");
            // json_string adds a quote at each end. Taking size minus 2 characters from position 1
            // drops both and keeps the doubled backslashes, as the path stands in the middle of
            // the error text.
            head += path.substr(1, path.size() - 2);
        }
        const std::string tail = " (os error " + std::to_string(c.code) + ")\"}";
        ASSERT_TRUE(body.starts_with(head) && body.ends_with(tail)) << body;
        // What lies between head and tail is the system's own wording. It depends on the language
        // of Windows, so only its presence and its trimmed end are checked.
        std::string message = body.substr(head.size(), body.size() - head.size() - tail.size());
        EXPECT_FALSE(message.empty());
        // The body is still JSON, so a line break would show as a backslash and a letter. Windows
        // ends its message texts with a line break, which must have been cut off.
        EXPECT_FALSE(message.ends_with("\\n") || message.ends_with("\\r") || message.ends_with(" "))
            << message;
        EXPECT_FALSE(fs::exists(boards)) << "nothing after the failed step is done";
    }
    EXPECT_EQ(read_file(sandbox_.root / "occupied"), "a file");
    EXPECT_TRUE(fs::is_directory(sandbox_.root / "blocked" / "Tessarine.exe"));
    // The program is copied before the icon, so a failed copy must leave no icon behind.
    EXPECT_FALSE(fs::exists(sandbox_.root / "blocked" / "Tessarine.ico"));
    // The handle shares nothing, so opening the file for reading would fail while it is held. It
    // has to be closed before the bytes are compared.
    CloseHandle(held);
    // No file set aside and no partial copy may remain beside the program.
    EXPECT_EQ(names_in(locked.parent_path()), std::set<std::string>{"Tessarine.exe"});
    EXPECT_EQ(read_file(locked), "held");
    EXPECT_TRUE(powershell_runs().empty());
    // The requests asked for the Start menu, yet its folder must not appear after a failed copy.
    EXPECT_FALSE(fs::exists(sandbox_.appdata / "Microsoft"));
}

TEST_F(Install, WithALogThePageCourseLogsEachStepAndTheSystemsWordsOnFailure) {
    const fs::path log = sandbox_.root / "setup.log";
    // Started directly because start() passes no arguments to the program. The session still goes
    // into the fixture, so install() and TearDown() work as usual.
    auto started = SetupSession::start(sandbox_, {L"--log", log.native()});
    ASSERT_TRUE(started);
    session_.emplace(std::move(*started));
    write_file(sandbox_.root / "occupied", "a file");
    // The refused install comes first, so that the log shows its failure and then a complete run
    // of the same session.
    std::string refused =
        install(install_body(sandbox_.root / "occupied" / "Tessarine", sandbox_.root / "b"));
    EXPECT_EQ(reply_status(refused), 500);
    const fs::path install_dir = sandbox_.root / "apps" / "Tessarine";
    EXPECT_THAT(install(install_body(install_dir, sandbox_.root / "b", R"(,"desktop":true)")),
                IsInstalledReply(false));

    std::string text_of_log = read_file(log).value_or("");
    std::vector<std::string> steps;
    // Takes the lines between CRLF pairs, moving past both characters each time. A last line
    // without its CRLF would not be collected.
    for (std::size_t at = 0, end; (end = text_of_log.find("\r\n", at)) != std::string::npos;
         at = end + 2) {
        std::string line = text_of_log.substr(at, end - at);
        // Stops before substr(24), which throws on a line shorter than 24 characters, and also
        // refuses a line with nothing after its tab.
        ASSERT_GT(line.size(), 24u) << line;
        steps.push_back(line.substr(24));  // after the timestamp and its tab
    }
    // The checks below read steps 0 to 3, so at least four must be there.
    ASSERT_GE(steps.size(), 4u) << text_of_log;
    EXPECT_EQ(steps[0], "start\tsetup page\tTessarine 1.0.0");
    EXPECT_TRUE(steps[1].starts_with("install folder " +
                                     text(sandbox_.root / "occupied" / "Tessarine") +
                                     "\tfailed\tCreateDirectoryW: "))
        << steps[1];
    EXPECT_TRUE(steps[1].ends_with(" (os error 183)")) << steps[1];
    // Follows the failure directly: the refused install logged no further step, so this line
    // already belongs to the second one.
    EXPECT_EQ(steps[2], "install folder " + text(install_dir) + "\tok");
    EXPECT_EQ(steps[3], "copy to " + text(install_dir / "Tessarine.exe") + "\tok");
    // Searched for anywhere, so steps may be added around it without breaking the test.
    EXPECT_THAT(steps, testing::Contains("delete script\tok"));
    EXPECT_TRUE(steps.back().starts_with("shell integration\t")) << steps.back();
}

TEST_F(Install, BodyWithoutFoldersUsesTheSessionsDefaults) {
    const fs::path recorded = sandbox_.root / "Recorded Boards";
    // The recorded folder is the session's default when a body names none. The theme beside it
    // shows what becomes of other settings.
    write_file(sandbox_.settings_file(),
               R"({"theme":"dark","storageRoot":)" + json_string(text(recorded)) + "}");
    start();
    // A space after the colon is not the browser's form: no desktop shortcut.
    EXPECT_THAT(install(R"({"desktop": true,"startMenu":true})"), IsInstalledReply(false));

    const fs::path install_dir = sandbox_.localappdata / "Programs" / "Tessarine";
    EXPECT_TRUE(holds_installed_files(install_dir));
    EXPECT_TRUE(fs::is_directory(recorded));
    // For a folder other than the default the file is expected to hold the record alone, so the
    // theme is gone.
    EXPECT_EQ(read_file(sandbox_.settings_file()),
              "{\"storageRoot\":" + json_string(text(recorded)) + "}");
    std::vector<StandInRun> runs = powershell_runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].file_bytes,
              kBom + expected_script({install_dir, sandbox_.home, sandbox_.appdata}, false, true,
                                     estimated_size(install_dir / "Tessarine.exe")));
}

TEST_F(Install, RecordsOnlyABoardsFolderOtherThanTheDefaultAndArchivesOnAFreshStart) {
    start();
    const fs::path install_dir = sandbox_.root / "apps" / "Tessarine";
    const fs::path custom = sandbox_.root / wide("My B\u00f6ards");
    // The default folder as another spelling of the same path: a lower-case drive letter and a
    // doubled separator.
    std::string default_text = text(sandbox_.default_boards());
    // The cast to unsigned char is needed because tolower is undefined for negative values.
    default_text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(default_text[0])));
    // Doubles the last separator: D:\X\Boards, by now d:\X\Boards, becomes d:\X\\Boards. It is the
    // same folder, but a plain comparison of texts would take it for another.
    default_text.insert(default_text.rfind('\\'), "\\");
    const fs::path default_spelled(wide(default_text));
    const std::string other_record = R"({"storageRoot":"D:\\Elsewhere","zoom":2})";
    const std::string custom_record = "{\"storageRoot\":" + json_string(text(custom)) + "}";
    const fs::path settings_folder = sandbox_.appdata / "Tessarine";

    struct Case {
        const char* label;
        fs::path boards;
        bool start_fresh;
        bool earlier_record;  // the settings folder holds another record and another file first
        std::optional<std::string> settings_after;  // nothing: the settings folder is gone
    };
    // When the default replaces a record, the spelling sent is kept as it is and zoom survives. A
    // fresh start clears the settings, and as the default needs no record, no settings folder is
    // left. A custom folder is recorded again after the clearing.
    const Case cases[] = {
        {"custom folder", custom, false, false, custom_record},
        // The default chosen again takes the place of the other record; the rest stays.
        {"default folder replaces another record", default_spelled, false, true,
         "{\"storageRoot\":" + json_string(default_text) + ",\"zoom\":2}"},
        {"default folder, fresh start", default_spelled, true, true, std::nullopt},
        {"custom folder, fresh start", custom, true, true, custom_record},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one sandbox, so what the one before left is removed first. Otherwise an
        // old record or archive would blur the result.
        fs::remove_all(settings_folder);
        fs::remove_all(custom);
        fs::remove_all(sandbox_.default_boards());
        if (c.earlier_record) {
            write_file(sandbox_.settings_file(), other_record);
            write_file(settings_folder / "window.json", "{}");
        }
        // Lays out boards at the top and in two subfolders, with a hidden file and an older
        // archive beside them that must not move.
        if (c.start_fresh) {
            write_file(c.boards / "a.tessarine", "a");
            write_file(c.boards / "Work" / "w.tessarine", "w");
            write_file(c.boards / "Personal" / "p.tessarine", "p");
            write_file(c.boards / ".hidden", "h");
            write_file(c.boards / ".backups" / "pre-fresh-start-1" / "old.tessarine", "old");
        }
        const auto before = std::chrono::system_clock::now();
        std::string flags =
            std::string(R"(,"desktop":false,"startMenu":false,"launch":false,"startFresh":)") +
            (c.start_fresh ? "true" : "false");
        EXPECT_THAT(install(install_body(install_dir, c.boards, flags)), IsInstalledReply(false));
        const auto after = std::chrono::system_clock::now();

        if (c.settings_after) {
            EXPECT_EQ(read_file(sandbox_.settings_file()), *c.settings_after);
        } else {
            EXPECT_FALSE(fs::exists(settings_folder));
        }
        EXPECT_TRUE(fs::is_directory(c.boards));
        // The remaining checks concern the archive, which only a fresh start makes.
        if (!c.start_fresh) continue;

        // Only the boards moved; the folders that held them stay.
        EXPECT_EQ(names_in(c.boards),
                  (std::set<std::string>{".backups", ".hidden", "Personal", "Work"}));
        EXPECT_EQ(names_in(c.boards / "Personal"), std::set<std::string>{});
        EXPECT_EQ(names_in(c.boards / "Work"), std::set<std::string>{});
        std::set<std::string> backups = names_in(c.boards / ".backups");
        ASSERT_EQ(backups.size(), 2u);
        ASSERT_TRUE(backups.contains("pre-fresh-start-1"));
        backups.erase("pre-fresh-start-1");
        const std::string name = *backups.begin();
        ASSERT_TRUE(name.starts_with("pre-fresh-start-")) << name;
        // Cuts to whole seconds, as the archive's name does. Compared uncut, a name made at 10.9
        // would carry 10 and seem older than a start at 10.5.
        const auto seconds = [](auto t) {
            return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
        };
        // The prefix pre-fresh-start- has 16 characters, so the number begins at index 16.
        const long long stamp = std::stoll(name.substr(16));
        EXPECT_GE(stamp, seconds(before));
        EXPECT_LE(stamp, seconds(after));
        const fs::path backup = c.boards / ".backups" / name;
        EXPECT_EQ(names_in(backup), (std::set<std::string>{"Personal", "Work", "a.tessarine"}));
        EXPECT_EQ(read_file(backup / "Personal" / "p.tessarine"), "p");
        EXPECT_EQ(read_file(backup / "Work" / "w.tessarine"), "w");
        // The older archive is checked by content as well, since a fresh start must not move it
        // into the new one.
        EXPECT_EQ(read_file(c.boards / ".backups" / "pre-fresh-start-1" / "old.tessarine"), "old");
    }
}

// The processes whose program is `image`, found by their full image paths (other tests in the
// prefix run other copies of Tessarine.exe).
std::vector<DWORD> processes_running(const fs::path& image) {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // Without a snapshot the answer is an empty list, the same as when no copy runs.
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        // The limited right is enough to ask for the image path. A process that cannot be opened
        // even so, such as a system process, is skipped.
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (process == nullptr) continue;
        wchar_t path[32768];
        // Set anew for each process, because the call replaces the buffer's size with the length
        // of the path.
        DWORD size = std::size(path);
        // The comparison ignores case, as Windows paths do. The -1 means that the second text ends
        // at its null.
        if (QueryFullProcessImageNameW(process, 0, path, &size) &&
            CompareStringOrdinal(path, static_cast<int>(size), image.c_str(), -1, TRUE) ==
                CSTR_EQUAL) {
            ids.push_back(entry.th32ProcessID);
        }
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return ids;
}

void terminate_process(DWORD id) {
    // SYNCHRONIZE is asked for because of the wait. TerminateProcess only starts the ending, and
    // the program's file stays in use until the process is gone, so up to five seconds are
    // allowed.
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

// The page in the --app= address that a setup session gave Edge, or none (port 0).
PageAddress app_page(const StandInRun& edge_start) {
    const std::string prefix = "--app=";
    for (const std::string& arg : edge_start.args) {
        if (arg.starts_with(prefix)) {
            // The first --app= argument decides: if its address cannot be parsed, the result is
            // port 0 and later arguments are not tried.
            return parse_page_address(std::string_view(arg).substr(prefix.size()))
                .value_or(PageAddress{});
        }
    }
    return {};
}

TEST_F(Install, InstalledCopyReinstallsIntoItsOwnFolderWithoutCopyingAndCanLaunch) {
    start();
    const fs::path install_dir = sandbox_.localappdata / "Programs" / "Tessarine";
    const fs::path installed = install_dir / "Tessarine.exe";
    ASSERT_THAT(install("{}"), IsInstalledReply(false));
    session_->close();
    // Emptied so that TearDown() does not close the session a second time.
    session_.reset();
    // Spoilt on purpose: the reinstall skips the program's copy, but it must still write these two
    // again.
    write_file(install_dir / "Tessarine.ico", "corrupt");
    write_file(install_dir / "WebView2Loader.dll", "corrupt");

    const fs::path port_file = sandbox_.root / "installed-port.txt";
    // The installed copy runs a session of its own here, and the port file tells the test where to
    // reach it.
    auto copy = Process::start(installed, {L"--setup-no-browser", port_file.native()},
                               sandbox_.environment());
    ASSERT_TRUE(copy);
    auto port = wait_for_port_file(port_file, 20s);
    ASSERT_TRUE(port);
    // Whatever else happens, no copy outlives the test; the launched one would idle on for 20 s.
    struct EndCopies {
        fs::path image;
        // Runs on each way out of the test from here on, a failed ASSERT included, and finds the
        // copies by their image path, so copies in other folders are left alone.
        ~EndCopies() {
            for (DWORD id : processes_running(image)) terminate_process(id);
        }
    } end_copies{installed};

    std::error_code copy_error;
    // Proves the premise that Windows refuses to overwrite a running program. The reinstall below
    // can therefore not have worked by plainly copying over it.
    fs::copy_file(tessarine_exe(), installed, fs::copy_options::overwrite_existing, copy_error);
    ASSERT_TRUE(copy_error) << "the running copy can be overwritten, so the test proves nothing";

    // Speaks to the installed copy's port, not to the fixture's session, which is already closed.
    auto send_install = [&](std::string_view body) {
        return talk(*port, request("POST", "/api/setup/install", body)).value_or("<no connection>");
    };
    // The folder spelled with a lower-case drive letter is still the running program's own.
    std::string own_folder = text(install_dir);
    own_folder[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(own_folder[0])));
    EXPECT_THAT(send_install("{\"installDir\":" + json_string(own_folder) + "}"),
                IsInstalledReply(false));
    EXPECT_TRUE(holds_installed_files(install_dir)) << "icon and loader rewritten";
    // One run from the first install and one from this reinstall.
    EXPECT_EQ(powershell_runs().size(), 2u);
    // Gives a copy launched by mistake time to show itself, as the next two checks expect nothing
    // to have happened.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(runs_in(sandbox_.edge_log()).size(), 0u) << "nothing launched without launch:true";
    EXPECT_EQ(processes_running(installed), std::vector<DWORD>{copy->id()});

    EXPECT_THAT(
        send_install(R"({"desktop":false,"startMenu":false,"launch":true,"startFresh":false})"),
        IsInstalledReply(true));
    // The launched copy has no port file, so it opens its page in (the stand-in for) Edge.
    std::optional<StandInRun> edge_start;
    for (auto until = std::chrono::steady_clock::now() + 20s;
         !edge_start && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(50ms)) {
        // Reads the log directly and not through runs_in(), which would report a failure if the
        // log could not be read at one of these polls. Here that only means another try, for up to
        // 20 seconds.
        if (auto runs = read_stand_in_log(sandbox_.edge_log()); runs && !runs->empty())
            edge_start = runs->front();
    }
    ASSERT_TRUE(edge_start) << "the installed copy was not started";
    std::vector<DWORD> running = processes_running(installed);
    // The copy that served the request and the one it launched.
    EXPECT_EQ(running.size(), 2u);
    const PageAddress launched = app_page(*edge_start);
    ASSERT_NE(launched.port, 0) << edge_start->raw;
    // A port of its own shows that the launched copy opened a new session.
    ASSERT_NE(launched.port, *port);
    EXPECT_TRUE(talk(launched, request("GET", "/api/setup/close?explicit=1")));
    // The close is answered before the process has ended, so the list is polled for up to ten
    // seconds.
    for (auto until = std::chrono::steady_clock::now() + 10s;
         processes_running(installed).size() > 1 && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(processes_running(installed), std::vector<DWORD>{copy->id()})
        << "the launched copy closed";

    talk(*port, request("POST", "/api/setup/close?explicit=1"));
    EXPECT_EQ(copy->wait(10s), 0u);
}

// The names in the folder that a set-aside file of the install has.
std::set<std::string> leftovers_in(const fs::path& folder) {
    std::set<std::string> leftovers;
    // Looks at the ending alone, so a user's file with that ending would count too.
    for (const std::string& name : names_in(folder)) {
        if (name.ends_with(".tessarine-old")) leftovers.insert(name);
    }
    return leftovers;
}

TEST_F(Install, ReplacesARunningCopyAndDeletesItOnceItHasEnded) {
    start();
    const fs::path install_dir = sandbox_.root / "apps" / "Tessarine";
    const fs::path installed = install_dir / "Tessarine.exe";
    // The old build runs its setup page from the install folder: the program under test with
    // bytes of its own at the end, which Windows does not read.
    fs::create_directories(install_dir);
    fs::copy_file(tessarine_exe(), installed);
    // The added bytes make the old program differ from the new one, so the checks can tell which
    // of them stands under which name.
    const std::string old_build = read_file(installed).value_or("") + "old build";
    write_file(installed, old_build);
    write_file(install_dir / "Tessarine.ico", "old icon");
    write_file(install_dir / "WebView2Loader.dll", "old loader");
    const fs::path port_file = sandbox_.root / "old-port.txt";
    auto old = Process::start(installed, {L"--setup-no-browser", port_file.native()},
                              sandbox_.environment());
    ASSERT_TRUE(old);
    auto port = wait_for_port_file(port_file, 20s);
    ASSERT_TRUE(port);

    const std::string body = install_body(install_dir, sandbox_.root / "boards",
                                          R"(,"desktop":false,"startMenu":false)");
    // Sent through the fixture's session while the old copy is running from the same folder.
    // Windows lets a running program be renamed but not overwritten or deleted, so the old one has
    // to be set aside.
    EXPECT_THAT(install(body), IsInstalledReply(false));

    EXPECT_TRUE(holds_installed_files(install_dir));
    std::set<std::string> aside = leftovers_in(install_dir);
    // The old icon and loader were not in use, so nothing of theirs may be left.
    ASSERT_EQ(aside.size(), 1u) << "only the running program stays aside";
    EXPECT_TRUE(aside.begin()->starts_with("Tessarine.exe.")) << *aside.begin();
    // The file set aside is the old program, whole.
    EXPECT_EQ(read_file(install_dir / wide(*aside.begin())), old_build);
    EXPECT_EQ(reply_body(talk(*port, request("GET", "/api/setup/heartbeat")).value_or("")), "{}")
        << "the old copy runs on";

    talk(*port, request("POST", "/api/setup/close?explicit=1"));
    // The old copy must have ended before the next install, as its file cannot be deleted until
    // then.
    EXPECT_EQ(old->wait(10s), 0u);
    // Files of the user's with names close to a leftover's stay.
    const std::set<std::string> mine = {"Tessarine.exe.0123456789abcdef.tessarine-old.txt",
                                        "Tessarine.exe.old", "notes.tessarine-old"};
    for (const std::string& name : mine) write_file(install_dir / name, "mine");

    EXPECT_THAT(install(body), IsInstalledReply(false));
    std::set<std::string> expected = mine;
    expected.insert({"Tessarine.exe", "Tessarine.ico", "WebView2Loader.dll"});
    // Compares the full listing, because leftovers_in() would also count notes.tessarine-old,
    // which must stay.
    EXPECT_EQ(names_in(install_dir), expected) << "the next install swept the old copy";
    EXPECT_TRUE(holds_installed_files(install_dir));
}

}  // namespace
}  // namespace tessarine::test

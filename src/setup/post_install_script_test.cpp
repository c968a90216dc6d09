/*
 * Checks the script builder mostly by comparing its whole output with text transcribed by hand, so
 * a changed space, line or order fails a test. sample_inputs supplies the values that the shared
 * expected pieces were written for, and tests join those pieces or replace one line in them. The
 * quoting, size, name and byte-order-mark functions have tests of their own with small inputs. No
 * PowerShell is run and no file is written.
 */
#include "setup/post_install_script.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarine {
namespace {

// Leaves both shortcut flags off and `install_date` empty, so a test turns on just what it needs.
// The values here recur literally in the expected texts below: a size of 2048, for instance,
// appears there as `-Value 2048 -Type DWord`. Change both together.
PostInstallScriptInputs sample_inputs() {
    PostInstallScriptInputs in;
    in.installed_program = Path::from_text(R"(C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.exe)");
    in.icon_file = Path::from_text(R"(C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.ico)");
    in.install_dir = Path::from_text(R"(C:\Users\u\AppData\Local\Programs\Tessarine)");
    in.desktop_shortcut = Path::from_text(R"(C:\Users\u\Desktop\Tessarine.lnk)");
    in.start_menu_shortcut =
        Path::from_text(R"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Tessarine\Tessarine.lnk)");
    in.uninstall_shortcut =
        Path::from_text(R"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Tessarine\Uninstall Tessarine.lnk)");
    in.version = "1.0.0";
    in.estimated_size = 2048;
    in.web_address = "https://example.test";
    return in;
}

// Kept apart from the shortcut lines because it opens the script whichever shortcuts are chosen.
const std::string kFirstLine = "$ws = New-Object -ComObject WScript.Shell\n";

// In a raw string the backslashes stand for themselves, and the line break before the closing
// delimiter is the line feed that ends the script line.
const std::string kDesktopLine =
    R"ps($d = $ws.CreateShortcut('C:\Users\u\Desktop\Tessarine.lnk'); $d.TargetPath = 'C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.exe'; $d.IconLocation = 'C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.ico'; $d.WorkingDirectory = 'C:\Users\u\AppData\Local\Programs\Tessarine'; $d.Save()
)ps";

// Both lines depend on the one `start_menu` flag. The second differs in its variable, its shortcut
// path and the Arguments clause between TargetPath and IconLocation.
const std::string kStartMenuLines =
    R"ps($s = $ws.CreateShortcut('C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Tessarine\Tessarine.lnk'); $s.TargetPath = 'C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.exe'; $s.IconLocation = 'C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.ico'; $s.WorkingDirectory = 'C:\Users\u\AppData\Local\Programs\Tessarine'; $s.Save()
$u = $ws.CreateShortcut('C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Tessarine\Uninstall Tessarine.lnk'); $u.TargetPath = 'C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.exe'; $u.Arguments = '--uninstall'; $u.IconLocation = 'C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.ico'; $u.WorkingDirectory = 'C:\Users\u\AppData\Local\Programs\Tessarine'; $u.Save()
)ps";

// Expected text for the sample inputs with no date to keep, hence the Get-Date line. The order
// matters as well as the wording, since the tests compare it as one string.
const std::string kRegistryBlock =
    R"ps($reg = 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarine'
New-Item -Path $reg -Force | Out-Null
Set-ItemProperty -Path $reg -Name 'DisplayName' -Value 'Tessarine'
Set-ItemProperty -Path $reg -Name 'DisplayVersion' -Value '1.0.0'
Set-ItemProperty -Path $reg -Name 'Publisher' -Value 'Tessarine'
Set-ItemProperty -Path $reg -Name 'DisplayIcon' -Value 'C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.ico'
Set-ItemProperty -Path $reg -Name 'InstallLocation' -Value 'C:\Users\u\AppData\Local\Programs\Tessarine'
Set-ItemProperty -Path $reg -Name 'InstallDate' -Value (Get-Date -Format 'yyyyMMdd')
Set-ItemProperty -Path $reg -Name 'EstimatedSize' -Value 2048 -Type DWord
Set-ItemProperty -Path $reg -Name 'URLInfoAbout' -Value 'https://example.test'
Set-ItemProperty -Path $reg -Name 'HelpLink' -Value 'https://example.test/docs/'
Set-ItemProperty -Path $reg -Name 'UninstallString' -Value '"C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.exe" --uninstall'
Set-ItemProperty -Path $reg -Name 'QuietUninstallString' -Value '"C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.exe" --uninstall --keep-boards'
Set-ItemProperty -Path $reg -Name 'NoModify' -Value 1 -Type DWord
Set-ItemProperty -Path $reg -Name 'NoRepair' -Value 1 -Type DWord
$extKey = 'HKCU:\Software\Classes\.tessarine'
New-Item -Path $extKey -Force | Out-Null
Set-ItemProperty -Path $extKey -Name '(Default)' -Value 'Tessarine.Board'
$progKey = 'HKCU:\Software\Classes\Tessarine.Board'
New-Item -Path $progKey -Force | Out-Null
Set-ItemProperty -Path $progKey -Name '(Default)' -Value 'Tessarine Board'
$icoKey = 'HKCU:\Software\Classes\Tessarine.Board\DefaultIcon'
New-Item -Path $icoKey -Force | Out-Null
Set-ItemProperty -Path $icoKey -Name '(Default)' -Value '"C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.ico",0'
$cmdKey = 'HKCU:\Software\Classes\Tessarine.Board\shell\open\command'
New-Item -Path $cmdKey -Force | Out-Null
Set-ItemProperty -Path $cmdKey -Name '(Default)' -Value '"C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.exe" "%1"'
Start-Process -FilePath 'ie4uinit.exe' -ArgumentList '-show' -WindowStyle Hidden -ErrorAction SilentlyContinue
)ps";

TEST(PostInstallScript, RegistryBlockHas28LinesAndNoCarriageReturn) {
    std::size_t lines = 0;
    // The comparison yields a bool, which adds 1 for a line feed and 0 for any other character.
    for (char c : kRegistryBlock) lines += c == '\n';
    ASSERT_EQ(lines, 28u);  // Guards the transcription above.

    PostInstallScriptInputs in = sample_inputs();
    // Turns on both flags so that the search for a carriage return covers the shortcut lines too.
    in.desktop = in.start_menu = true;
    const std::string script = build_post_install_script(in);
    EXPECT_EQ(script.find('\r'), std::string::npos);
    // The last line must be ended like the others. back() needs a non-empty string, which the
    // opening line guarantees.
    EXPECT_EQ(script.back(), '\n');
}

// `shortcut_lines` is the text expected between the opening line and the registry block for one
// pair of flags.
struct OptionCase {
    bool desktop;
    bool start_menu;
    std::string shortcut_lines;
};

TEST(PostInstallScript, FullTextForEachOptionCombination) {
    // Two flags give four combinations. The last also fixes the order: the desktop line comes
    // before the Start-menu lines.
    const OptionCase cases[] = {
        {false, false, ""},
        {true, false, kDesktopLine},
        {false, true, kStartMenuLines},
        {true, true, kDesktopLine + kStartMenuLines},
    };
    for (const OptionCase& c : cases) {
        // Names the flags in a failure message, since the four cases share one assertion.
        SCOPED_TRACE(testing::Message()
                     << "desktop=" << c.desktop << " start_menu=" << c.start_menu);
        PostInstallScriptInputs in = sample_inputs();
        in.desktop = c.desktop;
        in.start_menu = c.start_menu;
        // Compares the whole script, so a shortcut line written while its flag is off fails as
        // surely as a missing one.
        EXPECT_EQ(build_post_install_script(in), kFirstLine + c.shortcut_lines + kRegistryBlock);
    }
}

TEST(PostInstallScript, AnInstallDateToKeepReplacesTheDayOfTheRunAndNothingElse) {
    PostInstallScriptInputs in = sample_inputs();
    in.install_date = "20250102";
    // Must match the line in kRegistryBlock to the letter, line feed included, because it is
    // searched for there.
    const std::string today =
        "Set-ItemProperty -Path $reg -Name 'InstallDate' -Value (Get-Date "
        "-Format 'yyyyMMdd')\n";
    std::string expected = kFirstLine + kRegistryBlock;
    // The replacement carries its own line feed because the searched text includes one. If the
    // line were not found, find would return npos and replace would throw std::out_of_range, so
    // the test could not pass by accident.
    expected.replace(expected.find(today), today.size(),
                     "Set-ItemProperty -Path $reg -Name 'InstallDate' -Value '20250102'\n");
    // Comparing everything, not just the date line, proves that the kept date leaves the rest of
    // the script alone.
    EXPECT_EQ(build_post_install_script(in), expected);
}

TEST(PostInstallScript, ApostropheInInstallFolderIsDoubledEverywhere) {
    // Fills its own inputs because the apostrophe must reach the program, icon and folder paths
    // together, which the shared expected pieces do not have.
    PostInstallScriptInputs in;
    in.installed_program = Path::from_text(R"(D:\A'B\Tessarine\Tessarine.exe)");
    in.icon_file = Path::from_text(R"(D:\A'B\Tessarine\Tessarine.ico)");
    in.install_dir = Path::from_text(R"(D:\A'B\Tessarine)");
    // A second apostrophe, in the shortcut path itself, shows that this path is quoted too and not
    // only those in the install folder.
    in.desktop_shortcut = Path::from_text(R"(C:\Users\o'k\Desktop\Tessarine.lnk)");
    // The Start-menu paths have no apostrophe and must come out unchanged beside paths that do.
    in.start_menu_shortcut = Path::from_text(R"(C:\M\Tessarine.lnk)");
    in.uninstall_shortcut = Path::from_text(R"(C:\M\Uninstall Tessarine.lnk)");
    in.desktop = true;
    in.start_menu = true;
    in.version = "1.0.0";
    in.estimated_size = 1;
    in.web_address = "https://example.test";

    // Each `A'B` in the inputs becomes `A''B`, also where the path stands in double quotes inside
    // the apostrophes, as in UninstallString. It is doubled once there, not twice.
    const std::string expected =
        R"ps($ws = New-Object -ComObject WScript.Shell
$d = $ws.CreateShortcut('C:\Users\o''k\Desktop\Tessarine.lnk'); $d.TargetPath = 'D:\A''B\Tessarine\Tessarine.exe'; $d.IconLocation = 'D:\A''B\Tessarine\Tessarine.ico'; $d.WorkingDirectory = 'D:\A''B\Tessarine'; $d.Save()
$s = $ws.CreateShortcut('C:\M\Tessarine.lnk'); $s.TargetPath = 'D:\A''B\Tessarine\Tessarine.exe'; $s.IconLocation = 'D:\A''B\Tessarine\Tessarine.ico'; $s.WorkingDirectory = 'D:\A''B\Tessarine'; $s.Save()
$u = $ws.CreateShortcut('C:\M\Uninstall Tessarine.lnk'); $u.TargetPath = 'D:\A''B\Tessarine\Tessarine.exe'; $u.Arguments = '--uninstall'; $u.IconLocation = 'D:\A''B\Tessarine\Tessarine.ico'; $u.WorkingDirectory = 'D:\A''B\Tessarine'; $u.Save()
$reg = 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarine'
New-Item -Path $reg -Force | Out-Null
Set-ItemProperty -Path $reg -Name 'DisplayName' -Value 'Tessarine'
Set-ItemProperty -Path $reg -Name 'DisplayVersion' -Value '1.0.0'
Set-ItemProperty -Path $reg -Name 'Publisher' -Value 'Tessarine'
Set-ItemProperty -Path $reg -Name 'DisplayIcon' -Value 'D:\A''B\Tessarine\Tessarine.ico'
Set-ItemProperty -Path $reg -Name 'InstallLocation' -Value 'D:\A''B\Tessarine'
Set-ItemProperty -Path $reg -Name 'InstallDate' -Value (Get-Date -Format 'yyyyMMdd')
Set-ItemProperty -Path $reg -Name 'EstimatedSize' -Value 1 -Type DWord
Set-ItemProperty -Path $reg -Name 'URLInfoAbout' -Value 'https://example.test'
Set-ItemProperty -Path $reg -Name 'HelpLink' -Value 'https://example.test/docs/'
Set-ItemProperty -Path $reg -Name 'UninstallString' -Value '"D:\A''B\Tessarine\Tessarine.exe" --uninstall'
Set-ItemProperty -Path $reg -Name 'QuietUninstallString' -Value '"D:\A''B\Tessarine\Tessarine.exe" --uninstall --keep-boards'
Set-ItemProperty -Path $reg -Name 'NoModify' -Value 1 -Type DWord
Set-ItemProperty -Path $reg -Name 'NoRepair' -Value 1 -Type DWord
$extKey = 'HKCU:\Software\Classes\.tessarine'
New-Item -Path $extKey -Force | Out-Null
Set-ItemProperty -Path $extKey -Name '(Default)' -Value 'Tessarine.Board'
$progKey = 'HKCU:\Software\Classes\Tessarine.Board'
New-Item -Path $progKey -Force | Out-Null
Set-ItemProperty -Path $progKey -Name '(Default)' -Value 'Tessarine Board'
$icoKey = 'HKCU:\Software\Classes\Tessarine.Board\DefaultIcon'
New-Item -Path $icoKey -Force | Out-Null
Set-ItemProperty -Path $icoKey -Name '(Default)' -Value '"D:\A''B\Tessarine\Tessarine.ico",0'
$cmdKey = 'HKCU:\Software\Classes\Tessarine.Board\shell\open\command'
New-Item -Path $cmdKey -Force | Out-Null
Set-ItemProperty -Path $cmdKey -Name '(Default)' -Value '"D:\A''B\Tessarine\Tessarine.exe" "%1"'
Start-Process -FilePath 'ie4uinit.exe' -ArgumentList '-show' -WindowStyle Hidden -ErrorAction SilentlyContinue
)ps";
    EXPECT_EQ(build_post_install_script(in), expected);
}

TEST(PostInstallScript, TypographicQuoteAndNonAsciiInPaths) {
    PostInstallScriptInputs in = sample_inputs();
    // "D:\Zoë’s Åpps\Tessarine" with U+2019 after the ë.
    in.install_dir = Path::from_text("D:\\Zo\xC3\xAB\xE2\x80\x99s \xC3\x85pps\\Tessarine");
    const std::string script = build_post_install_script(in);
    // Looks for one complete line: the three bytes E2 80 99 appear twice, while the two-byte
    // letters C3 AB and C3 85 appear once. The line feed in the searched text shows that nothing
    // follows the closing apostrophe.
    EXPECT_NE(script.find("Set-ItemProperty -Path $reg -Name 'InstallLocation' -Value "
                          "'D:\\Zo\xC3\xAB\xE2\x80\x99\xE2\x80\x99s \xC3\x85pps\\Tessarine'\n"),
              std::string::npos);
}

// Plain C strings serve here because no case contains a zero byte, which would cut the text short.
struct QuoteCase {
    const char* input;
    const char* expected;
};

TEST(PowershellSingleQuotedBody, DoublesTheFiveQuoteCharactersOnly) {
    // Adjacent quotes are doubled one by one, so two apostrophes become four. The cases with
    // neighbouring characters test both ends of the range: E2 80 97 and E2 80 9C lie just outside
    // 98 to 9B.
    const QuoteCase cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"'", "''"},
        {"''", "''''"},
        {"a'b'c", "a''b''c"},
        {"\xE2\x80\x98", "\xE2\x80\x98\xE2\x80\x98"},  // U+2018
        {"\xE2\x80\x99", "\xE2\x80\x99\xE2\x80\x99"},  // U+2019
        {"\xE2\x80\x9A", "\xE2\x80\x9A\xE2\x80\x9A"},  // U+201A
        {"\xE2\x80\x9B", "\xE2\x80\x9B\xE2\x80\x9B"},  // U+201B
        // Neighbours that PowerShell does not treat as quotes: U+2017, U+201C, U+201D, U+0060.
        {"\xE2\x80\x97\xE2\x80\x9C\xE2\x80\x9D`", "\xE2\x80\x97\xE2\x80\x9C\xE2\x80\x9D`"},
        {"\"$x\"", "\"$x\""},
        // A lone lead byte at the end and a truncated sequence pass through unchanged.
        {"a\xE2", "a\xE2"},
        {"a\xE2\x80", "a\xE2\x80"},
        // Non-ASCII letters, CJK and an emoji come through byte for byte.
        {"\xC3\xA9\xE6\x9D\xBF\xF0\x9F\x98\x80'", "\xC3\xA9\xE6\x9D\xBF\xF0\x9F\x98\x80''"},
    };
    for (const QuoteCase& c : cases) {
        // Shows the failing input, since all cases pass through the same assertion.
        SCOPED_TRACE(c.input);
        EXPECT_EQ(powershell_single_quoted_body(c.input), c.expected);
    }
}

TEST(EstimatedSizeKib, RoundsDownWithFloorOfOneAndFallback) {
    // The 0 becomes a present size of zero, not an empty optional, so the floor of 1 applies and
    // not the fallback of 10000.
    EXPECT_EQ(estimated_size_kib(0), 1u);
    // 1023 / 1024 is 0 and is raised to 1, while 2047 / 1024 is already 1 by rounding down; 2048
    // is the first size to give 2.
    EXPECT_EQ(estimated_size_kib(1023), 1u);
    EXPECT_EQ(estimated_size_kib(1024), 1u);
    EXPECT_EQ(estimated_size_kib(2047), 1u);
    EXPECT_EQ(estimated_size_kib(2048), 2u);
    EXPECT_EQ(estimated_size_kib(1048576), 1024u);
    // An empty optional takes the fallback without any division.
    EXPECT_EQ(estimated_size_kib(std::nullopt), 10000u);
}

TEST(PostInstallScriptName, HasThePrefixTheProcessAndTheUniquePart) {
    // A zero is written as the single digit 0, and the digits are lower case without padding.
    EXPECT_EQ(post_install_script_name(0x1a2b, 0), "tessarine_setup_post-1a2b-0.ps1");
    // The largest values of both types give 8 and 16 digits, which shows that neither number is
    // cut short.
    EXPECT_EQ(post_install_script_name(4294967295u, 18446744073709551615u),
              "tessarine_setup_post-ffffffff-ffffffffffffffff.ps1");
    // Changes one part at a time, so each number must affect the name by itself.
    EXPECT_NE(post_install_script_name(7, 1), post_install_script_name(7, 2));
    EXPECT_NE(post_install_script_name(7, 1), post_install_script_name(8, 1));
}

TEST(PostInstallScriptFileBytes, PrefixesByteOrderMark) {
    // An empty script still gets the mark, so the result is three bytes long.
    EXPECT_EQ(post_install_script_file_bytes(""), "\xEF\xBB\xBF");
    // The expected text is joined from two literals because `\xBFa` in one literal would be read
    // as a single, too large escape: `a` is a hex digit.
    EXPECT_EQ(post_install_script_file_bytes("a\n"), std::string("\xEF\xBB\xBF") + "a\n");
}

}  // namespace
}  // namespace tessarine

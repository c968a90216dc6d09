#include "host/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarine::host {
namespace {

struct QuoteCase {
    std::wstring arg;
    std::wstring expected;
};

TEST(QuoteArgument, QuotesOnlyWhatNeedsIt) {
    const std::vector<QuoteCase> cases = {
        {LR"(plain)", LR"(plain)"},
        {LR"(C:\Windows\System32\reg.exe)", LR"(C:\Windows\System32\reg.exe)"},
        {LR"(\\server\share\)", LR"(\\server\share\)"},
        {LR"(HKCU\Software\Classes\.tessarine)", LR"(HKCU\Software\Classes\.tessarine)"},
        {L"a\fb\u00e9", L"a\fb\u00e9"},
        {L"", LR"("")"},
        {L"two words", LR"("two words")"},
        {L"  ", LR"("  ")"},
        {L"tab\there", L"\"tab\there\""},
        {L"line\nfeed", L"\"line\nfeed\""},
        {L"vertical\vtab", L"\"vertical\vtab\""},
        {LR"(")", LR"("\"")"},
        {LR"(say "hi")", LR"("say \"hi\"")"},
        {LR"(a"b)", LR"("a\"b")"},
        // Backslashes before an inner quote are doubled and the quote gets one more.
        {LR"(a\"b)", LR"("a\\\"b")"},
        {LR"(a\\"b)", LR"("a\\\\\"b")"},
        {LR"(\")", LR"("\\\"")"},
        // Backslashes before the closing quote are doubled.
        {LR"(C:\Program Files\)", LR"("C:\Program Files\\")"},
        {LR"(C:\Program Files\\)", LR"("C:\Program Files\\\\")"},
        {LR"(\ )", LR"("\ ")"},
        // Backslashes before anything else stay as they are, even inside quotes.
        {LR"(C:\My Boards\x)", LR"("C:\My Boards\x")"},
        {LR"(a\\b c)", LR"("a\\b c")"},
        {L"\u00e9 \u6f22", L"\"\u00e9 \u6f22\""},
    };
    for (const QuoteCase& c : cases) {
        EXPECT_EQ(quote_argument(c.arg), c.expected) << testing::PrintToString(c.arg);
    }
}

TEST(BuildCommandLine, JoinsQuotedProgramAndArguments) {
    const std::vector<std::wstring> args = {L"-NoProfile", L"-Command", L"Write-Output \"x\"", L""};
    EXPECT_EQ(build_command_line(LR"(C:\Windows\powershell.exe)", args),
              LR"(C:\Windows\powershell.exe -NoProfile -Command "Write-Output \"x\"" "")");
    EXPECT_EQ(build_command_line(LR"(C:\Program Files\Tool\tool.exe)", {}),
              LR"("C:\Program Files\Tool\tool.exe")");
    const std::vector<std::wstring> reg_args = {L"delete", LR"(HKCU\Software\A B)", L"/f"};
    EXPECT_EQ(build_command_line(L"reg", reg_args), LR"(reg delete "HKCU\Software\A B" /f)");
}

TEST(BuildCmdCommandLine, PassesTheCommandTextUnchanged) {
    const std::wstring text =
        LR"(ping 127.0.0.1 -n 3 > nul & del /f /q "C:\Users\A B\Tessarine\Tessarine.exe" & rmdir "C:\x\")";
    EXPECT_EQ(build_cmd_command_line(L"cmd", text), L"cmd /D /V:OFF /C " + text);
    EXPECT_EQ(build_cmd_command_line(LR"(C:\Win dows\cmd.exe)", L""),
              LR"("C:\Win dows\cmd.exe" /D /V:OFF /C )");
}

}  // namespace
}  // namespace tessarine::host

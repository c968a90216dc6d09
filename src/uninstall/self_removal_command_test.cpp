#include "uninstall/self_removal_command.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace tessarine {
namespace {

constexpr std::string_view kStem = "TESSARINE_0123456789abcdef";

// The command's text with each variable reference replaced by the variable's value, as cmd.exe
// expands it: once, the values not looked at again.
std::string expanded(const SelfRemovalCommand& command) {
    std::string text = command.text;
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (const host::EnvironmentVariable& variable : command.variables) {
            // Appended piece by piece: "%" + name + "%" sets off a false -Wrestrict in GCC 12.
            std::string reference = "%";
            reference.append(utf8_from_wide(variable.name)).push_back('%');
            if (text.compare(at, reference.size(), reference) == 0) {
                out += utf8_from_wide(variable.value);
                at += reference.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[at++];
    }
    return out;
}

SelfRemovalCommand command_for(std::string_view program, std::string_view folder) {
    return build_self_removal_command(
        plan_self_removal(Path::from_text(program), Path::from_text(folder)), kStem);
}

struct CommandCase {
    const char* program;
    const char* folder;
    SelfRemovalForm form;
    const char* command;
};

TEST(SelfRemovalCommand, FormAndExactTextPerFolder) {
    const CommandCase cases[] = {
        {R"(C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.exe)",
         R"(C:\Users\u\AppData\Local\Programs\Tessarine)", SelfRemovalForm::full,
         R"(ping 127.0.0.1 -n 3 > NUL & del /F /Q "C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.exe" & del /F /Q "C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.ico" & del /F /Q "C:\Users\u\AppData\Local\Programs\Tessarine\WebView2Loader.dll" & rmdir /Q "C:\Users\u\AppData\Local\Programs\Tessarine")"},
        // The folder keeps its capitals in the command.
        {R"(D:\Apps\TESSARINE\Tessarine.exe)", R"(D:\Apps\TESSARINE)", SelfRemovalForm::full,
         R"(ping 127.0.0.1 -n 3 > NUL & del /F /Q "D:\Apps\TESSARINE\Tessarine.exe" & del /F /Q "D:\Apps\TESSARINE\Tessarine.ico" & del /F /Q "D:\Apps\TESSARINE\WebView2Loader.dll" & rmdir /Q "D:\Apps\TESSARINE")"},
        // "\programs\tessarine" is a substring test, so a longer last name still matches.
        {R"(D:\Programs\Tessarine-old\Tessarine.exe)", R"(D:\Programs\Tessarine-old)",
         SelfRemovalForm::full,
         R"(ping 127.0.0.1 -n 3 > NUL & del /F /Q "D:\Programs\Tessarine-old\Tessarine.exe" & del /F /Q "D:\Programs\Tessarine-old\Tessarine.ico" & del /F /Q "D:\Programs\Tessarine-old\WebView2Loader.dll" & rmdir /Q "D:\Programs\Tessarine-old")"},
        {R"(D:\Apps\Tessarine2\Tessarine.exe)", R"(D:\Apps\Tessarine2)",
         SelfRemovalForm::program_only,
         R"(ping 127.0.0.1 -n 3 > NUL & del /F /Q "D:\Apps\Tessarine2\Tessarine.exe")"},
        {R"(D:\antigravity\Tessarine\Tessarine.exe)", R"(D:\antigravity\Tessarine)",
         SelfRemovalForm::program_only,
         R"(ping 127.0.0.1 -n 3 > NUL & del /F /Q "D:\antigravity\Tessarine\Tessarine.exe")"},
        {R"(D:\AntiGravity\Tessarine\Tessarine.exe)", R"(D:\AntiGravity\Tessarine)",
         SelfRemovalForm::program_only,
         R"(ping 127.0.0.1 -n 3 > NUL & del /F /Q "D:\AntiGravity\Tessarine\Tessarine.exe")"},
        // The "\programs\tessarine" test does not look for "antigravity".
        {R"(D:\antigravity\Programs\Tessarine\Tessarine.exe)",
         R"(D:\antigravity\Programs\Tessarine)", SelfRemovalForm::full,
         R"(ping 127.0.0.1 -n 3 > NUL & del /F /Q "D:\antigravity\Programs\Tessarine\Tessarine.exe" & del /F /Q "D:\antigravity\Programs\Tessarine\Tessarine.ico" & del /F /Q "D:\antigravity\Programs\Tessarine\WebView2Loader.dll" & rmdir /Q "D:\antigravity\Programs\Tessarine")"},
        {R"(C:\Users\u\Downloads\TessarineSetup.exe)", R"(C:\Users\u\Downloads)",
         SelfRemovalForm::program_only,
         R"(ping 127.0.0.1 -n 3 > NUL & del /F /Q "C:\Users\u\Downloads\TessarineSetup.exe")"},
        {"TessarineSetup.exe", "", SelfRemovalForm::program_only,
         R"(ping 127.0.0.1 -n 3 > NUL & del /F /Q "TessarineSetup.exe")"},
        // A setup program under another name in an install folder also removes Tessarine.exe.
        {R"(C:\Users\u\AppData\Local\Programs\Tessarine\TessarineSetup.exe)",
         R"(C:\Users\u\AppData\Local\Programs\Tessarine)", SelfRemovalForm::full,
         R"(ping 127.0.0.1 -n 3 > NUL & del /F /Q "C:\Users\u\AppData\Local\Programs\Tessarine\TessarineSetup.exe" & del /F /Q "C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.exe" & del /F /Q "C:\Users\u\AppData\Local\Programs\Tessarine\Tessarine.ico" & del /F /Q "C:\Users\u\AppData\Local\Programs\Tessarine\WebView2Loader.dll" & rmdir /Q "C:\Users\u\AppData\Local\Programs\Tessarine")"},
        // File names compare without case: TESSARINE.EXE is the same file as Tessarine.exe.
        {R"(E:\Tessarine\TESSARINE.EXE)", R"(E:\Tessarine)", SelfRemovalForm::full,
         R"(ping 127.0.0.1 -n 3 > NUL & del /F /Q "E:\Tessarine\TESSARINE.EXE" & del /F /Q "E:\Tessarine\Tessarine.ico" & del /F /Q "E:\Tessarine\WebView2Loader.dll" & rmdir /Q "E:\Tessarine")"},
        // Upper case beyond ASCII is lowered as well: the simple lower case of U+0130 (capital I
        // with dot above) is a plain i, so "\PROGRAMS\TESSAR\u0130NE" matches.
        {"E:\\\xC3\x85\\PROGRAMS\\TESSAR\xC4\xB0NE\\Tessarine.exe",
         "E:\\\xC3\x85\\PROGRAMS\\TESSAR\xC4\xB0NE", SelfRemovalForm::full,
         "ping 127.0.0.1 -n 3 > NUL & del /F /Q "
         "\"E:\\\xC3\x85\\PROGRAMS\\TESSAR\xC4\xB0NE\\Tessarine.exe\""
         " & del /F /Q \"E:\\\xC3\x85\\PROGRAMS\\TESSAR\xC4\xB0NE\\Tessarine.ico\""
         " & del /F /Q \"E:\\\xC3\x85\\PROGRAMS\\TESSAR\xC4\xB0NE\\WebView2Loader.dll\""
         " & rmdir /Q \"E:\\\xC3\x85\\PROGRAMS\\TESSAR\xC4\xB0NE\""},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(choose_self_removal_form(c.folder), c.form);
        SelfRemovalCommand command = command_for(c.program, c.folder);
        // The first try; the further ones follow it (see RetriesWaitOnlyWhileAFileIsLeft).
        const std::string text = expanded(command);
        EXPECT_EQ(text.substr(0, text.find(" & (if exist ")), c.command);
        EXPECT_EQ(command.text.find('\\'), std::string::npos) << "no path in the text";
    }
}

TEST(SelfRemovalCommand, PathsGoInVariablesNamedByTheStem) {
    // Names that cmd would expand or parse, were they in the text.
    const std::string folder = R"(D:\%USERNAME%\A&B^(x)!\Programs\Tessarine)";
    SelfRemovalCommand full = command_for(folder + R"(\Tessarine.exe)", folder);
    EXPECT_TRUE(full.text.starts_with(
        "ping 127.0.0.1 -n 3 > NUL & del /F /Q \"%TESSARINE_0123456789abcdef_1%\" & del /F /Q "
        "\"%TESSARINE_0123456789abcdef_2%\" & del /F /Q \"%TESSARINE_0123456789abcdef_3%\" & "
        "rmdir /Q \"%TESSARINE_0123456789abcdef_DIR%\" & (if exist "))
        << full.text;
    EXPECT_EQ(full.text.find('\\'), std::string::npos);
    EXPECT_LT(full.text.size(), 8191u) << "cmd's longest command line";
    ASSERT_EQ(full.variables.size(), 4u);
    EXPECT_EQ(full.variables[0].name, L"TESSARINE_0123456789abcdef_1");
    EXPECT_EQ(full.variables[0].value, wide_from_utf8(folder + "\\Tessarine.exe"));
    EXPECT_EQ(full.variables[1].value, wide_from_utf8(folder + "\\Tessarine.ico"));
    EXPECT_EQ(full.variables[2].value, wide_from_utf8(folder + "\\WebView2Loader.dll"));
    EXPECT_EQ(full.variables[3].name, L"TESSARINE_0123456789abcdef_DIR");
    EXPECT_EQ(full.variables[3].value, wide_from_utf8(folder));

    SelfRemovalCommand program_only = command_for("D:\\%TEMP%\\Setup.exe", "D:\\%TEMP%");
    EXPECT_TRUE(program_only.text.starts_with(
        "ping 127.0.0.1 -n 3 > NUL & del /F /Q \"%TESSARINE_0123456789abcdef_1%\" & (if exist "))
        << program_only.text;
    ASSERT_EQ(program_only.variables.size(), 1u);
    EXPECT_EQ(program_only.variables[0].value, L"D:\\%TEMP%\\Setup.exe");
}

TEST(SelfRemovalCommand, PlanNamesWhichProductFileEachOneIs) {
    SelfRemovalPlan plan = plan_self_removal(Path(LR"(C:\Programs\Tessarine\TessarineSetup.exe)"),
                                             Path(LR"(C:\Programs\Tessarine)"));
    ASSERT_EQ(plan.files.size(), 4u);
    EXPECT_EQ(plan.files[0].product_file, L"Tessarine.exe") << "the running program";
    EXPECT_EQ(plan.files[1].path, Path(LR"(C:\Programs\Tessarine\Tessarine.exe)"));
    EXPECT_EQ(plan.files[1].product_file, L"Tessarine.exe");
    EXPECT_EQ(plan.files[2].product_file, L"Tessarine.ico");
    EXPECT_EQ(plan.files[3].product_file, L"WebView2Loader.dll");
    EXPECT_EQ(plan.folder, Path(LR"(C:\Programs\Tessarine)"));
}

TEST(SelfRemovalCommand, TheRecordedInstallGoesWhateverTheFoldersName) {
    for (const wchar_t* folder : {LR"(D:\Apps)", LR"(C:\Users\u\AppData\Local\Programs\Tessarine)",
                                  LR"(\\server\share\T2)"}) {
        SCOPED_TRACE(utf8_from_wide(folder));
        const SelfRemovalPlan plan = plan_recorded_removal(Path(folder));
        ASSERT_EQ(plan.files.size(), 3u);
        const std::wstring base(folder);
        EXPECT_EQ(plan.files[0].path, Path(base + L"\\Tessarine.exe"));
        EXPECT_EQ(plan.files[0].product_file, L"Tessarine.exe");
        EXPECT_EQ(plan.files[1].path, Path(base + L"\\Tessarine.ico"));
        EXPECT_EQ(plan.files[2].path, Path(base + L"\\WebView2Loader.dll"));
        EXPECT_EQ(plan.files[2].product_file, L"WebView2Loader.dll");
        EXPECT_EQ(plan.folder, Path(base));
        EXPECT_TRUE(plan.left_in_place.empty());
    }
}

TEST(SelfRemovalCommand, FilesAreSetAsideFirstAndThoseNotThereAreDropped) {
    // The program and the icon are set aside, the loader cannot be renamed, and the installed
    // Tessarine.exe is not there.
    const SelfRemovalPlan plan =
        plan_self_removal(Path(LR"(C:\T\Tessarine\Setup.exe)"), Path(LR"(C:\T\Tessarine)"));
    std::vector<Path> asked;
    const SelfRemovalPlan trimmed =
        set_aside_files(plan, [&](const RemovalFile& file) -> SetAsideOutcome {
            asked.push_back(file.path);
            if (file.product_file == L"WebView2Loader.dll") {
                return {SetAsideOutcome::Kind::not_renamed};
            }
            if (file.path == Path(LR"(C:\T\Tessarine\Tessarine.exe)")) {
                return {SetAsideOutcome::Kind::not_there};
            }
            return {SetAsideOutcome::Kind::renamed, Path(file.path.native() + L".0.tessarine-old")};
        });
    EXPECT_EQ(asked, (std::vector<Path>{Path(LR"(C:\T\Tessarine\Setup.exe)"),
                                        Path(LR"(C:\T\Tessarine\Tessarine.exe)"),
                                        Path(LR"(C:\T\Tessarine\Tessarine.ico)"),
                                        Path(LR"(C:\T\Tessarine\WebView2Loader.dll)")}));
    ASSERT_EQ(trimmed.files.size(), 2u);
    EXPECT_EQ(trimmed.files[0].product_file, L"Tessarine.exe") << "the running program";
    EXPECT_EQ(trimmed.left_in_place,
              std::vector<Path>{Path(LR"(C:\T\Tessarine\WebView2Loader.dll)")});
    const std::string text = expanded(build_self_removal_command(trimmed, kStem));
    EXPECT_EQ(text.substr(0, text.find(" & (if exist ")),
              "ping 127.0.0.1 -n 3 > NUL & del /F /Q "
              "\"C:\\T\\Tessarine\\Setup.exe.0.tessarine-old\" & del /F /Q "
              "\"C:\\T\\Tessarine\\Tessarine.ico.0.tessarine-old\" & rmdir /Q \"C:\\T\\Tessarine\"");

    // Nothing set aside, everything left in place: only the folder, when it is empty.
    SelfRemovalPlan none{.folder = Path(L"C:\\F"),
                         .left_in_place = {Path(L"C:\\F\\Tessarine.exe")}};
    EXPECT_EQ(expanded(build_self_removal_command(none, kStem)),
              "ping 127.0.0.1 -n 3 > NUL & rmdir /Q \"C:\\F\"");
}

TEST(SelfRemovalCommand, RetriesWaitOnlyWhileAFileIsLeft) {
    SelfRemovalPlan plan{
        .files = {{Path(L"C:\\F\\a"), L"Tessarine.exe"}, {Path(L"C:\\F\\b"), L"Tessarine.ico"}},
        .folder = Path(L"C:\\F")};
    std::string expected =
        R"(ping 127.0.0.1 -n 3 > NUL & del /F /Q "C:\F\a" & del /F /Q "C:\F\b" & rmdir /Q "C:\F")";
    // Eight tries, waiting one to seven seconds between them: about thirty seconds in all.
    for (int pings = 2; pings <= 8; ++pings) {
        const std::string wait = "(ping 127.0.0.1 -n " + std::to_string(pings) + " > NUL)";
        expected += R"( & (if exist "C:\F\a" )" + wait + R"( else if exist "C:\F\b" )" + wait +
                    R"() & del /F /Q "C:\F\a" & del /F /Q "C:\F\b" & rmdir /Q "C:\F")";
    }
    EXPECT_EQ(expanded(build_self_removal_command(plan, kStem)), expected);

    SelfRemovalPlan merged = plan;
    merge_self_removal_plans(merged, {.files = {{Path(L"C:\\F\\c"), L"Tessarine.exe"}},
                                      .folder = Path(L"C:\\F"),
                                      .left_in_place = {Path(L"C:\\F\\WebView2Loader.dll")}});
    ASSERT_EQ(merged.files.size(), 3u);
    EXPECT_EQ(merged.files[2].path, Path(L"C:\\F\\c"));
    EXPECT_EQ(merged.folder, Path(L"C:\\F"));
    EXPECT_EQ(merged.left_in_place, std::vector<Path>{Path(L"C:\\F\\WebView2Loader.dll")});
}

TEST(SelfRemovalCommand, FormChoiceEdges) {
    struct FormCase {
        const char* folder;
        SelfRemovalForm form;
    };
    const FormCase cases[] = {
        {R"(Tessarine)", SelfRemovalForm::program_only},  // No backslash before the name.
        {R"(\Tessarine)", SelfRemovalForm::full},
        {R"(C:\Tessarine\)", SelfRemovalForm::program_only},  // Must end with the name.
        {R"(C:\MyTessarine)", SelfRemovalForm::program_only},
        {R"(C:/Programs/Tessarine)", SelfRemovalForm::program_only},  // Only backslashes count.
        {R"(C:\Programs\TessarineX\Sub)", SelfRemovalForm::full},
        {R"(C:\x\antigravityfan\Tessarine)", SelfRemovalForm::program_only},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(choose_self_removal_form(c.folder), c.form);
    }
}

}  // namespace
}  // namespace tessarine

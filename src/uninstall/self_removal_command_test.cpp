#include "uninstall/self_removal_command.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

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
        EXPECT_EQ(build_self_removal_command(c.program, c.folder), c.command);
    }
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

/*
 * Checks how a request body becomes an InstallRequest, and which folder texts are refused with
 * which sentence. The parsing tests go through parse, which supplies two fixed default folders,
 * and compare the flags as one string built by flags_of. The folder tests call the sentence
 * functions directly on plain texts.
 */
#include "setup/install_request.h"

#include <gtest/gtest.h>

#include <string>

#include "page/page_text.h"

namespace tessarine {
namespace {

// These differ from the folders in the test bodies, so a result shows whether it came from the
// body or from the default.
constexpr const char* kDefaultInstall = R"(C:\L\Programs\Tessarine)";
constexpr const char* kDefaultBoards = R"(C:\Users\u\Documents\Tessarine)";

InstallRequest parse(const std::string& body) {
    return parse_install_request(body, kDefaultInstall, kDefaultBoards);
}

// Lists the flags in a fixed order, whatever their order in the body, each followed by a space; no
// flag set gives an empty string.
std::string flags_of(const InstallRequest& r) {
    std::string text;
    if (r.desktop) text += "desktop ";
    if (r.start_menu) text += "startMenu ";
    if (r.launch) text += "launch ";
    if (r.start_fresh) text += "startFresh ";
    if (r.skip_registry) text += "skipRegistry ";
    return text;
}

TEST(ParseInstallRequest, ReadsWhatThePageSends) {
    // The body is a raw string, so the parser sees both backslashes of each pair and must make one
    // of them.
    InstallRequest r =
        parse(R"({"installDir":"D:\\Apps\\Tessarine","boardsDir":"E:\\Zo\u00eb's \"boards\"",)"
              R"("desktop":true,"startMenu":false,"launch":true,"startFresh":false})");
    EXPECT_EQ(r.install_dir.text(), R"(D:\Apps\Tessarine)");
    // A backslash keeps the character after it, whatever it is.
    EXPECT_EQ(r.boards_dir.text(), R"(E:\Zou00eb's "boards")");
    EXPECT_EQ(flags_of(r), "desktop launch ");
}

TEST(ParseInstallRequest, FolderFieldsFallBackOnlyWhenNotFound) {
    struct Case {
        const char* body;
        const char* install_dir;
        const char* boards_dir;
    };
    // Each row holds a body and the two folders expected from it; the rows with one field show
    // that each folder falls back on its own.
    const Case cases[] = {
        {"", kDefaultInstall, kDefaultBoards},
        {"{}", kDefaultInstall, kDefaultBoards},
        {R"({"boardsDir":"E:\\B"})", kDefaultInstall, R"(E:\B)"},
        {R"({"installDir":"D:\\T"})", R"(D:\T)", kDefaultBoards},
        // A present value wins even when empty, and is taken verbatim.
        {R"({"installDir":"","boardsDir":""})", "", ""},
        {R"({"installDir":"  rel\\dir ","boardsDir":"."})", R"(  rel\dir )", "."},
        {R"({"installDir": "D:\\T"})", R"(D:\T)", kDefaultBoards},
        // Not a string, or not closed: not found.
        {R"({"installDir":5,"boardsDir":null})", kDefaultInstall, kDefaultBoards},
        {R"({"installDir":"D:\\T)", kDefaultInstall, kDefaultBoards},
        {R"({"InstallDir":"D:\\T"})", kDefaultInstall, kDefaultBoards},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        InstallRequest r = parse(c.body);
        EXPECT_EQ(r.install_dir.text(), c.install_dir);
        EXPECT_EQ(r.boards_dir.text(), c.boards_dir);
    }
}

TEST(ParseInstallRequest, FlagsNeedTheCompactTrueForm) {
    struct Case {
        const char* body;
        const char* flags;
    };
    // A space on either side of the colon, a quoted or numeric value, or another letter case
    // leaves the flag off, with no error.
    const Case cases[] = {
        {R"({"desktop":true,"startMenu":true,"launch":true,"startFresh":true,"skipRegistry":true})",
         "desktop startMenu launch startFresh skipRegistry "},
        {R"({"desktop":false,"startMenu":false,"launch":false,"startFresh":false})", ""},
        {R"({"skipRegistry":true,"startMenu":true})", "startMenu skipRegistry "},
        {R"({"desktop": true})", ""},
        {R"({"desktop" :true})", ""},
        {R"({ "desktop" : true })", ""},
        {R"({"desktop":"true"})", ""},
        {R"({"desktop":1})", ""},
        {R"({"desktop":TRUE})", ""},
        {R"({"Desktop":true})", ""},
        {R"({"mydesktop":true})", ""},
        {R"({"desktop":trueish})", "desktop "},  // a plain substring test
        {R"({"launch":true})", "launch "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(flags_of(parse(c.body)), c.flags);
    }
}

TEST(FolderTextProblem, OnlyAFullPathIsTaken) {
    struct Case {
        const char* text;
        bool full;
    };
    // Z:Apps has a drive but no backslash after it, so Windows reads it against the current folder
    // of that drive; \Apps likewise depends on the current drive. The space before C:\Apps is not
    // trimmed away.
    const Case cases[] = {
        {R"(C:\Apps\Tessarine)", true},
        {R"(c:/Apps)", true},
        {R"(C:\)", true},
        {R"(\\server\share\Tessarine)", true},
        {R"(\\server\share\)", true},
        {R"(\\?\C:\Apps)", true},
        {R"(\\?\UNC\server\share\Apps)", true},
        {"", false},
        {R"(Apps\Tessarine)", false},
        {R"(Z:Apps\Tessarine)", false},
        {R"(Z:)", false},
        {R"(\Apps\Tessarine)", false},
        {R"(\\server)", false},
        {R"(.\Apps)", false},
        {R"(..\Apps)", false},
        {R"( C:\Apps)", false},
        {"Boards", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(folder_text_problem(FolderField::install, c.text).has_value(), !c.full);
    }
    // An empty text gets its own sentence, ahead of the full-path check that it would fail too.
    EXPECT_EQ(folder_text_problem(FolderField::boards, ""),
              "The boards folder is empty. Choose a folder.");
    EXPECT_EQ(folder_text_problem(FolderField::install, "Apps\\Tessarine"),
              "The install folder \"Apps\\Tessarine\" is not a full path. Give one that starts "
              "with a drive, such as C:\\, or with a network share, such as \\\\server\\share\\.");
    // A full path that Windows or the shell would change gets a sentence of its own.
    EXPECT_EQ(folder_text_problem(FolderField::install, "D:\\%1\\T"),
              "The install folder \"D:\\%1\\T\" cannot be made as it is written: a folder name "
              "cannot end in a dot or a space, nor hold \" < > | *, nor a % before a letter, a "
              "digit, * or ~. Choose another folder.");
    // The same text passes as a boards folder, where the % rule does not apply.
    EXPECT_EQ(folder_text_problem(FolderField::boards, "D:\\%1\\T"), std::nullopt);
    // The name ends in a space, which is refused for the boards folder as well. The sentence for
    // this language is checked to be there, not compared.
    EXPECT_NE(folder_text_problem(FolderField::boards, "D:\\T. ", language_for_tag("de")),
              std::nullopt);
    EXPECT_EQ(folder_is_a_file_problem(FolderField::boards, "D:\\thesis.docx"),
              "The boards folder \"D:\\thesis.docx\" is a file, not a folder. Choose a folder.");
}

}  // namespace
}  // namespace tessarine

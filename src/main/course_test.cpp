#include "main/course.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessarine {
namespace {

struct CourseCase {
    std::vector<std::string> arguments;
    Course expected;
};

TEST(ChooseCourse, FollowsTheOptionTable) {
    const std::string self = "C:\\Downloads\\TessarineSetup.exe";
    const CourseCase cases[] = {
        {{self}, Course::setup_session},
        {{self, "--keep-boards"}, Course::setup_session},
        {{self, "--wipe-boards", "--keep-boards"}, Course::setup_session},
        {{self, "--Uninstall"}, Course::setup_session},
        {{self, "--uninstall=1"}, Course::setup_session},
        {{self, "-uninstall"}, Course::setup_session},
        {{self, " --uninstall"}, Course::setup_session},
        {{self, "--uninstall"}, Course::uninstall_session},
        {{self, "--uninstall", "--setup-no-browser", "port.txt"}, Course::uninstall_session},
        {{self, "--keep-boards", "--uninstall"}, Course::silent_keep},
        {{self, "--uninstall", "--wipe-boards", "--wipe-boards"}, Course::silent_wipe},
        {{self, "--uninstall", "--keep-boards", "--wipe-boards"}, Course::silent_wipe},
        {{self, "--wipe-boards", "x", "--keep-boards", "--uninstall"}, Course::silent_wipe},
        {{self, "--silent"}, Course::silent_install},
        {{self, "--setup-no-browser", "port.txt", "--silent"}, Course::silent_install},
        {{self, "--silent", "--uninstall"}, Course::silent_keep},
        {{self, "--uninstall", "--silent", "--wipe-boards"}, Course::silent_wipe},
        {{self, "--silent", "--uninstall", "--keep-boards"}, Course::silent_keep},
        {{self, "--Silent"}, Course::setup_session},
        {{self, "--silent=1"}, Course::setup_session},
        {{self, "--repair"}, Course::repair},
        {{self, "--silent", "--repair"}, Course::repair},
        {{self, "--repair", "--setup-no-browser", "port.txt"}, Course::repair},
        {{self, "--repair", "--uninstall", "--keep-boards"}, Course::silent_keep},
        {{self, "--repair", "--uninstall"}, Course::uninstall_session},
        {{self, "--Repair"}, Course::setup_session},
        // The program's own path takes part in the search like every other argument.
        {{"--uninstall", "--keep-boards"}, Course::silent_keep},
        {{}, Course::setup_session},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(choose_course(c.arguments), c.expected) << testing::PrintToString(c.arguments);
    }
}

TEST(PortFileArgument, TakesTheArgumentAfterTheFirstOption) {
    using Args = std::vector<std::string>;
    EXPECT_EQ(port_file_argument(Args{"p", "--setup-no-browser", "a b.txt"}), "a b.txt");
    EXPECT_EQ(port_file_argument(Args{"p", "--setup-no-browser", "1", "--setup-no-browser", "2"}),
              "1");
    EXPECT_EQ(port_file_argument(Args{"p", "--setup-no-browser"}), std::nullopt);
    EXPECT_EQ(port_file_argument(Args{"p", "--setup-no-browser=port.txt"}), std::nullopt);
    EXPECT_EQ(port_file_argument(Args{"p", "--SETUP-NO-BROWSER", "port.txt"}), std::nullopt);
    EXPECT_EQ(port_file_argument(Args{"p", "port.txt"}), std::nullopt);
}

struct SilentCase {
    std::vector<std::string> arguments;
    SilentInstallOptions expected;
};

TEST(ParseCommandLine, ReadsTheSilentInstallsOptions) {
    using enum ShortcutChoice;
    const SilentCase cases[] = {
        {{"p", "--silent"}, {}},
        {{"p", "--install-dir", "C:\\Apps\\Tessarine", "--silent", "--boards-dir",
          "\\\\server\\share\\Boards"},
         {.install_dir = Path::from_text("C:\\Apps\\Tessarine"), .boards_dir = Path::from_text("\\\\server\\share\\Boards")}},
        {{"p", "--silent", "--no-desktop-shortcut", "--no-start-menu", "--launch"},
         {.desktop = off, .start_menu = off, .launch = true}},
        {{"p", "--silent", "--desktop-shortcut", "--start-menu"},
         {.desktop = on, .start_menu = on}},
        // Asked both ways, the shortcut is not made.
        {{"p", "--desktop-shortcut", "--silent", "--no-desktop-shortcut"}, {.desktop = off}},
        // The first occurrence gives the value.
        {{"p", "--silent", "--install-dir", "D:\\A", "--install-dir", "D:\\B"},
         {.install_dir = Path::from_text("D:\\A")}},
        {{"p", "--silent", "--install-dir", "D:\\A b\\--launch"},
         {.install_dir = Path::from_text("D:\\A b\\--launch")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        CommandLine line = parse_command_line(c.arguments);
        EXPECT_EQ(line.course, Course::silent_install);
        EXPECT_EQ(line.usage_error, std::nullopt);
        EXPECT_EQ(line.silent.install_dir, c.expected.install_dir);
        EXPECT_EQ(line.silent.boards_dir, c.expected.boards_dir);
        EXPECT_EQ(line.silent.desktop, c.expected.desktop);
        EXPECT_EQ(line.silent.start_menu, c.expected.start_menu);
        EXPECT_EQ(line.silent.launch, c.expected.launch);
    }
}

TEST(ParseCommandLine, RefusesAFolderOrLogWithoutItsValueOrNotAFullPath) {
    const std::vector<std::string> cases[] = {
        {"p", "--silent", "--install-dir"},
        {"p", "--silent", "--install-dir", "--launch"},
        {"p", "--silent", "--boards-dir", "--silent"},
        {"p", "--silent", "--log"},
        {"p", "--silent", "--log", "--install-dir", "C:\\A"},
        {"p", "--silent", "--install-dir", "Apps\\Tessarine"},
        {"p", "--silent", "--install-dir", "C:Apps"},
        {"p", "--silent", "--install-dir", "\\Apps"},
        {"p", "--silent", "--install-dir", ""},
        {"p", "--silent", "--boards-dir", "\\\\server"},
        // "C:\A\" quoted on a command line: the last backslash escapes the closing quote.
        {"p", "--silent", "--install-dir", "C:\\A\" --log C:\\x.log"},
        {"p", "--silent", "--install-dir", "C:\\A|B"},
        {"p", "--silent", "--boards-dir", "C:\\A\tB"},
    };
    for (const auto& arguments : cases) {
        CommandLine line = parse_command_line(arguments);
        EXPECT_EQ(line.course, Course::silent_install);
        EXPECT_NE(line.usage_error, std::nullopt) << testing::PrintToString(arguments);
    }
    EXPECT_EQ(parse_command_line(std::vector<std::string>{"p", "--silent", "--install-dir", "rel"})
                  .usage_error,
              "--install-dir: The install folder \"rel\" is not a full path. Give one that starts "
              "with a drive, such as C:\\, or with a network share, such as \\\\server\\share\\.");
}

TEST(ParseCommandLine, TheLogServesEveryCourseAndOnlyTheUnattendedOnesHaveUsageErrors) {
    using Args = std::vector<std::string>;
    const Args with_log[] = {
        {"p", "--log", "C:\\t.log"},
        {"p", "--log", "C:\\t.log", "--setup-no-browser", "port.txt"},
        {"p", "--uninstall", "--log", "C:\\t.log"},
        {"p", "--log", "C:\\t.log", "--uninstall", "--wipe-boards"},
        {"p", "--silent", "--log", "C:\\t.log"},
        {"p", "--repair", "--log", "C:\\t.log"},
    };
    for (const Args& arguments : with_log) {
        EXPECT_EQ(parse_command_line(arguments).log_file, "C:\\t.log")
            << testing::PrintToString(arguments);
    }
    // A relative log file is the working folder's; only the folders must be full paths.
    EXPECT_EQ(parse_command_line(Args{"p", "--log", "t.log"}).log_file, "t.log");
    const Args without_errors[] = {
        {"p", "--log"},
        {"p", "--install-dir", "rel"},
        {"p", "--uninstall", "--keep-boards", "--log"},
        {"p", "--uninstall", "--silent", "--install-dir"},
    };
    for (const Args& arguments : without_errors) {
        CommandLine line = parse_command_line(arguments);
        EXPECT_EQ(line.usage_error, std::nullopt) << testing::PrintToString(arguments);
        EXPECT_EQ(line.log_file, std::nullopt);
    }
    // The repair mends the recorded install: folder options mean nothing to it, a log without
    // its file is refused as the silent install refuses it.
    CommandLine repair =
        parse_command_line(Args{"p", "--repair", "--install-dir", "rel", "--boards-dir"});
    EXPECT_EQ(repair.usage_error, std::nullopt);
    EXPECT_EQ(repair.silent.install_dir, std::nullopt);
    EXPECT_EQ(parse_command_line(Args{"p", "--repair", "--silent", "--log"}).usage_error,
              "--log needs a file after it");
    CommandLine page = parse_command_line(Args{"p", "--setup-no-browser", "port.txt", "--silent"});
    EXPECT_EQ(page.port_file, std::nullopt) << "--silent wins over --setup-no-browser";
}

TEST(SystemAccountProblem, RefusesLocalSystemAndSessionZeroOnly) {
    EXPECT_EQ(system_account_problem(false, 1), std::nullopt);
    EXPECT_EQ(system_account_problem(false, 7), std::nullopt);
    EXPECT_EQ(system_account_problem(true, 0),
              "started as LocalSystem: a per-user install there serves no user; run it as the "
              "user it is for");
    EXPECT_EQ(system_account_problem(true, 2),
              system_account_problem(true, 0));
    EXPECT_EQ(system_account_problem(false, 0),
              "started in session 0: a per-user install there serves no user; run it as the user "
              "it is for");
}

}  // namespace
}  // namespace tessarine

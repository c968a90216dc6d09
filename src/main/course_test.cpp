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

}  // namespace
}  // namespace tessarine

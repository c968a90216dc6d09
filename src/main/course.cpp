#include "main/course.h"

#include <algorithm>

#include "base/product.h"

namespace tessarine {

Course choose_course(std::span<const std::string> arguments) {
    auto present = [&](std::string_view option) {
        return std::ranges::find(arguments, option) != arguments.end();
    };
    if (!present(product::kUninstallOption.text())) return Course::setup_session;
    if (present(product::kWipeBoardsOption.text())) return Course::silent_wipe;
    if (present(product::kKeepBoardsOption.text())) return Course::silent_keep;
    return Course::uninstall_session;
}

std::optional<std::string> port_file_argument(std::span<const std::string> arguments) {
    auto option = std::ranges::find(arguments, std::string_view("--setup-no-browser"));
    if (option == arguments.end() || std::next(option) == arguments.end()) return std::nullopt;
    return *std::next(option);
}

CommandLine parse_command_line(std::span<const std::string> arguments) {
    return {.course = choose_course(arguments), .port_file = port_file_argument(arguments)};
}

}  // namespace tessarine

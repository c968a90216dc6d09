#include "uninstall/self_removal_command.h"

#include <algorithm>

#include "storage/text.h"

namespace tessarine {

namespace {

constexpr std::string_view kDelay = "ping 127.0.0.1 -n 3 > NUL";

bool ascii_iequals(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

// Whether `program` is the file Tessarine.exe directly in `folder`. File names on Windows compare
// without regard to case; ASCII folding covers every letter of that name.
bool is_folder_program(std::string_view program, std::string_view folder) {
    if (program.size() <= folder.size() || !program.starts_with(folder)) return false;
    const char separator = program[folder.size()];
    if (separator != '\\' && separator != '/') return false;
    return ascii_iequals(program.substr(folder.size() + 1), "Tessarine.exe");
}

void append_delete(std::string& out, std::string_view folder, std::string_view file) {
    out.append(" & del /F /Q \"").append(folder).append("\\").append(file).append("\"");
}

}  // namespace

SelfRemovalForm choose_self_removal_form(std::string_view folder_text_utf8) {
    const std::string folder = to_lower_unicode(folder_text_utf8);
    if (folder.contains("\\programs\\tessarine")) return SelfRemovalForm::full;
    if (folder.ends_with("\\tessarine") && !folder.contains("antigravity")) {
        return SelfRemovalForm::full;
    }
    return SelfRemovalForm::program_only;
}

std::string build_self_removal_command(std::string_view program_text,
                                       std::string_view folder_text) {
    std::string command(kDelay);
    command.append(" & del /F /Q \"").append(program_text).append("\"");
    if (choose_self_removal_form(folder_text) == SelfRemovalForm::program_only) return command;

    if (!is_folder_program(program_text, folder_text)) {
        append_delete(command, folder_text, "Tessarine.exe");
    }
    append_delete(command, folder_text, "Tessarine.ico");
    append_delete(command, folder_text, "WebView2Loader.dll");
    command.append(" & rmdir /Q \"").append(folder_text).append("\"");
    return command;
}

}  // namespace tessarine

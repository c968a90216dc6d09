#include "uninstall/self_removal_command.h"

#include "base/product.h"
#include "base/text.h"
#include "base/windows_path.h"

namespace tessarine {

namespace {

constexpr std::string_view kDelay = "ping 127.0.0.1 -n 3 > NUL";

// Whether `program` is the file Tessarine.exe directly in `folder`; file names compare without
// regard to case.
bool is_folder_program(std::string_view program, std::string_view folder) {
    std::wstring installed = wide_from_utf8(folder);
    installed.append(L"\\").append(product::kProgramFile.wtext());
    return same_windows_path(wide_from_utf8(program), installed, LetterCase::ignore);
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
        append_delete(command, folder_text, product::kProgramFile.text());
    }
    append_delete(command, folder_text, product::kIconFile.text());
    append_delete(command, folder_text, product::kLoaderFile.text());
    command.append(" & rmdir /Q \"").append(folder_text).append("\"");
    return command;
}

}  // namespace tessarine

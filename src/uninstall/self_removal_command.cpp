#include "uninstall/self_removal_command.h"

#include "base/product.h"
#include "base/text.h"
#include "base/windows_path.h"

namespace tessarine {

namespace {

constexpr std::string_view kDelay = "ping 127.0.0.1 -n 3 > NUL";
// The pings of each further try's wait, one second apart: a wait of one to seven seconds.
constexpr int kFirstRetryPings = 2;
constexpr int kLastRetryPings = 8;

// Adds the variable and gives the text that refers to it, in double quotes.
std::string reference(SelfRemovalCommand& command, std::string_view stem, std::string_view suffix,
                      const Path& value) {
    std::string name = std::string(stem) + "_" + std::string(suffix);
    command.variables.push_back({wide_from_utf8(name), value.native()});
    return "\"%" + name + "%\"";
}

}  // namespace

SelfRemovalForm choose_self_removal_form(std::string_view folder_text_utf8) {
    const std::string folder = to_lower_unicode(folder_text_utf8);
    // The default install folder's last two names, and the last name of any chosen one.
    const std::string install_folder = to_lower_unicode(product::kInstallFolder.text());
    const std::string install_parent = to_lower_unicode(product::kInstallParent.text());
    if (folder.contains("\\" + install_parent + "\\" + install_folder)) {
        return SelfRemovalForm::full;
    }
    if (folder.ends_with("\\" + install_folder) && !folder.contains("antigravity")) {
        return SelfRemovalForm::full;
    }
    return SelfRemovalForm::program_only;
}

SelfRemovalPlan plan_self_removal(const Path& program, const Path& folder) {
    SelfRemovalPlan plan;
    plan.files.push_back({program, product::kProgramFile.wtext()});
    if (choose_self_removal_form(folder.text()) == SelfRemovalForm::program_only) {
        return plan;
    }
    // A setup program under another name in an install folder removes Tessarine.exe as well; file
    // names compare without regard to case.
    Path installed = folder / product::kProgramFile.wtext();
    if (!same_windows_path(program, installed, LetterCase::ignore)) {
        plan.files.push_back({std::move(installed), product::kProgramFile.wtext()});
    }
    for (std::wstring_view file : {product::kIconFile.wtext(), product::kLoaderFile.wtext()}) {
        plan.files.push_back({folder / file, file});
    }
    plan.folder = folder;
    return plan;
}

SelfRemovalPlan plan_recorded_removal(const Path& install_folder) {
    SelfRemovalPlan plan;
    for (std::wstring_view file : {product::kProgramFile.wtext(), product::kIconFile.wtext(),
                                   product::kLoaderFile.wtext()}) {
        plan.files.push_back({install_folder / file, file});
    }
    plan.folder = install_folder;
    return plan;
}

SelfRemovalPlan set_aside_files(SelfRemovalPlan plan, const SetAside& set_aside) {
    std::vector<RemovalFile> files;
    for (RemovalFile& file : plan.files) {
        SetAsideOutcome aside = set_aside(file);
        switch (aside.kind) {
            case SetAsideOutcome::Kind::renamed:
                files.push_back({std::move(aside.path), file.product_file});
                break;
            case SetAsideOutcome::Kind::not_renamed:
                plan.left_in_place.push_back(std::move(file.path));
                break;
            case SetAsideOutcome::Kind::not_there:
                break;
        }
    }
    plan.files = std::move(files);
    return plan;
}

void merge_self_removal_plans(SelfRemovalPlan& plan, SelfRemovalPlan later) {
    for (RemovalFile& file : later.files) plan.files.push_back(std::move(file));
    if (!plan.folder) plan.folder = std::move(later.folder);
    for (Path& file : later.left_in_place) plan.left_in_place.push_back(std::move(file));
}

SelfRemovalCommand build_self_removal_command(const SelfRemovalPlan& plan, std::string_view stem) {
    SelfRemovalCommand command;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        files.push_back(reference(command, stem, std::to_string(i + 1), plan.files[i].path));
    }
    std::string attempt;
    for (const std::string& file : files) attempt += " & del /F /Q " + file;
    if (plan.folder) attempt += " & rmdir /Q " + reference(command, stem, "DIR", *plan.folder);
    command.text = std::string(kDelay) + attempt;
    if (files.empty()) return command;
    for (int pings = kFirstRetryPings; pings <= kLastRetryPings; ++pings) {
        const std::string wait = "(ping 127.0.0.1 -n " + std::to_string(pings) + " > NUL)";
        std::string guard;
        for (const std::string& file : files) {
            guard += (guard.empty() ? "if exist " : " else if exist ") + file + " " + wait;
        }
        command.text += " & (" + guard + ")" + attempt;
    }
    return command;
}

}  // namespace tessarine

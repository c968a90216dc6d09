// The command that cmd.exe runs after the program has ended, to delete the program's files, when no
// copy of the program can do it (uninstall/removal_after_exit.h). A running executable cannot
// delete its own file, so the command first waits about two seconds (three loopback pings one
// second apart) and only then deletes.
//
// A file that is still in use then (a scanner or a viewer holding it open) is tried again after
// one second, then two, and so on up to seven: eight tries in about thirty seconds, each guarded
// so that the command ends as soon as nothing of its own is left. It deletes only names that the
// removal gave its files, never a product file's own name, so a file that an install wrote
// meanwhile is never touched.
//
// No path is in the command text. Each goes in a variable of cmd's own environment and the text
// names the variable; cmd.exe expands it once and never looks inside the value, so a folder named
// %USERNAME% or A&B^(x)! is only a name. With {v} for the variables' common beginning, the short
// form deletes only the running file:
//
//   ping 127.0.0.1 -n 3 > NUL & del /F /Q "%{v}_1%"
//
// and the full form, for a program that lies in a product install folder, deletes the program's
// own files one by one and then the folder, which goes only when nothing else is left in it:
//
//   ping 127.0.0.1 -n 3 > NUL & del /F /Q "%{v}_1%" & del /F /Q "%{v}_2%" ... & rmdir /Q
//   "%{v}_DIR%"
//
// Each further try waits first, while one of the files is still there, and then does the same:
//
//   & (if exist "%{v}_1%" (ping 127.0.0.1 -n 2 > NUL) else if exist "%{v}_2%" (ping 127.0.0.1
//   -n 2 > NUL)) & del /F /Q "%{v}_1%" & ... & rmdir /Q "%{v}_DIR%"
//
// with -n 3 for the next wait and so on. All is written as one line, each "&" with one space on
// either side. "&" runs each command whether or not the one before succeeded.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "host/process.h"

namespace tessarine {

enum class SelfRemovalForm {
    // The program's files and its folder (when empty afterwards) are deleted.
    full,
    // Only the running program file is deleted.
    program_only,
};

// Picks the form for the folder that holds the running program, compared in Unicode lower case:
// full when the folder text contains "\programs\tessarine" anywhere, or when it ends with
// "\tessarine" and contains no "antigravity"; otherwise program_only. An empty folder text
// gives program_only.
SelfRemovalForm choose_self_removal_form(std::string_view folder_text_utf8);

// One file that the removal deletes.
struct RemovalFile {
    Path path;
    // Which of the install's files it is (Tessarine.exe for the running program, whatever its
    // name), for the name it takes when it is set aside.
    std::wstring_view product_file;
};

struct SelfRemovalPlan {
    std::vector<RemovalFile> files;  // deleted in this order
    std::optional<Path> folder;      // removed last when empty; the full form only
    // Files that could not be set aside and stay under their own names: named in the log and on
    // the page, never deleted by the command.
    std::vector<Path> left_in_place;
};

// What the removal of the install recorded in `install_folder` deletes, whichever copy of the
// program runs it and whatever the folder's name: its Tessarine.exe, Tessarine.ico and
// WebView2Loader.dll, and the folder itself when nothing else is left in it. The running copy is
// among them only when it is that folder's Tessarine.exe; a downloaded setup that runs the
// uninstall stays.
SelfRemovalPlan plan_recorded_removal(const Path& install_folder);

// Adds what `later` set aside and left to `plan`, for a second uninstall in one session.
void merge_self_removal_plans(SelfRemovalPlan& plan, SelfRemovalPlan later);

// What the removal of `program` (the running program's full path) in `folder` (its parent, empty
// when it has none) deletes: the program; in the full form also the folder's Tessarine.exe (when
// that is not the program), Tessarine.ico and WebView2Loader.dll, and the folder itself.
SelfRemovalPlan plan_self_removal(const Path& program, const Path& folder);

// How setting a file of the plan aside went: renamed to `path`, not renamed (it stays under its own
// name), or not there (or a folder).
struct SetAsideOutcome {
    enum class Kind { renamed, not_renamed, not_there } kind = Kind::not_renamed;
    Path path;  // the new name, when renamed
};
using SetAside = std::function<SetAsideOutcome(const RemovalFile&)>;

// The plan with each file set aside first, so that the delayed command deletes only this
// install's files: a file that a reinstall writes meanwhile under the real name is never touched,
// and the folder then stays because it is not empty. A file that was set aside goes by its new
// name, one that could not be renamed is left in place (never deleted by its own name), and one
// that is not there is dropped.
SelfRemovalPlan set_aside_files(SelfRemovalPlan plan, const SetAside& set_aside);

struct SelfRemovalCommand {
    std::string text;  // ASCII; the paths only as %NAME%
    // For cmd's environment, in the order of the text.
    std::vector<host::EnvironmentVariable> variables;
};

// The command for `plan`. The variables are `stem` followed by "_1", "_2"... for the files and
// "_DIR" for the folder; `stem` (ASCII letters, digits and underscores) should be this removal's
// own, so that no folder's name can hold a reference to one.
SelfRemovalCommand build_self_removal_command(const SelfRemovalPlan& plan, std::string_view stem);

}  // namespace tessarine

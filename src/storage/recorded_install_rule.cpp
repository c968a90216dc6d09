/*
 * Separates judging from reading: one function gathers facts from the disk, the other turns them
 * into a state and a reason without any file access. Reading stops early when the path is no
 * folder, and the remaining facts then keep their defaults.
 */
#include "storage/recorded_install_rule.h"

#include "base/folder_text.h"
#include "base/product.h"
#include "base/product_stamp.h"
#include "base/windows_path.h"
#include "storage/leftover_name.h"

namespace tessarine {

// The first matching check wins, so the order matters. Protection is tested before the folder's
// kind and emptiness; otherwise an empty Music folder would count as nothing_there, which a repair
// may fill.
RecordedVerdict judge_recorded_install(const std::optional<std::wstring>& location,
                                       const RecordedFolderFacts& facts) {
    using enum RecordedState;
    if (!location) return {none, "no uninstall entry with an InstallLocation"};
    if (!is_full_windows_path(Path(*location)))
        return {not_an_install, "InstallLocation is not a full path"};
    if (folder_text_fault(*location, FolderUse::install) != FolderTextFault::none) {
        return {not_an_install,
                "InstallLocation is a folder text that Windows or the shell would change"};
    }
    if (facts.protected_folder) return {not_an_install, "InstallLocation names a protected folder"};
    if (facts.kind == host::Kind::missing) return {nothing_there, "the folder is not there"};
    if (facts.kind != host::Kind::folder) return {not_an_install, "InstallLocation names a file"};
    if (facts.empty) return {nothing_there, "the folder is empty"};
    if (!facts.program_there) {
        return {not_an_install, "the folder holds no " + std::string(product::kProgramFile.text())};
    }
    if (!facts.program_version) {
        return {not_an_install, "the folder's " + std::string(product::kProgramFile.text()) +
                                    " is another program"};
    }
    return {install, "version " + *facts.program_version};
}

RecordedFolderFacts read_recorded_folder_facts(const Path& folder, host::Files& files,
                                               const ProtectedFolders& protected_folders) {
    RecordedFolderFacts facts;
    facts.kind = host::kind_of(folder, files);
    facts.protected_folder = protected_folders.contains(folder);
    // A link with a harmless name may lead to a protected folder. If the final path cannot be had,
    // the answer for the given name stands.
    if (host::Result<Path> real = files.final_path(folder);
        real && protected_folders.contains(*real)) {
        facts.protected_folder = true;
    }
    if (facts.kind != host::Kind::folder) return facts;
    facts.empty = true;
    const host::Result<> listed = files.list(folder, [&](const host::Listed& entry) {
        // A subfolder or link counts as content even when its name looks like a leftover's.
        if (entry.folder || entry.link || !is_leftover_name(entry.name)) facts.empty = false;
    });
    // A folder that cannot be listed is not known to be empty.
    if (!listed) facts.empty = false;
    const Path program = folder / product::kProgramFile.wtext();
    facts.program_there = host::kind_of(program, files) == host::Kind::file;
    if (facts.program_there) {
        // A program that cannot be read leaves the version unset, and is then judged to be another
        // program.
        if (host::Result<std::string> bytes = files.read(program)) {
            facts.program_version = product_version_in(*bytes);
        }
    }
    return facts;
}

}  // namespace tessarine

#pragma once

#include <optional>

#include "assets/texts.h"
#include "host/machine.h"
#include "storage/recorded_install.h"
#include "uninstall/self_removal_command.h"
#include "uninstall/wipe_report.h"

namespace tessarine {

// The uninstall page session, its page in `language`. Returns when it ends without an uninstall;
// after one it schedules the self-removal and ends the process. False when the page's window
// could not be watched and nothing was served.
[[nodiscard]] bool run_native_uninstall_cli(host::Machine& machine, assets::Language language);

// Whether a wipe tallies the boards for its report: always for the page, which shows the counts,
// or only when the run writes a log.
enum class BoardCount { when_logging, always };

// Removes what setup and the product created outside the install folder, and the boards folder
// too when `wipe` is set. Every step is attempted, whatever happened before it. Gives what the
// wipe did when it was asked for and counted: nothing when the boards were kept.
std::optional<WipeReport> perform_clean_uninstall_cleanup(
    host::Machine& machine, bool wipe, BoardCount count = BoardCount::when_logging);

// Renames the files of the install that `recorded` names, read before the cleanup removed the
// entry (storage/recorded_install.h), to set-aside names in their folder: its three product files,
// whatever the folder's name and whichever copy runs this. With no install recorded, the running
// executable (and, in a folder whose name says it is an install folder, the install's other
// files) instead. Done right when the uninstall runs, so that nothing is later deleted by a
// product file's own name. Gives what was set aside and what had to stay in place.
[[nodiscard]] SelfRemovalPlan set_aside_own_files(host::Machine& machine,
                                                  const RecordedInstall& recorded);

// Hands the deletion of the set-aside files of `plan` (and of the install folder, when nothing
// else is left in it) to a copy of the program in the temporary folder, which does it as soon as
// this process has ended (uninstall/removal_after_exit.h), and ends the process with exit status
// 0. When no copy can start, the log says why and a command processor does it instead, about two
// seconds later, trying again for about thirty seconds.
[[noreturn]] void schedule_binary_self_removal_and_exit(host::Machine& machine,
                                                        const SelfRemovalPlan& plan);

// The copy's course: waits up to a minute for the uninstalling process of `handles` to end,
// deletes what its environment names as remove_after_exit does, and hands the handle to its own
// file on, so that the file goes once the copy has ended. Does nothing when `handles` names no
// process.
void run_removal_copy(host::Machine& machine, const host::InheritedHandles& handles);

}  // namespace tessarine

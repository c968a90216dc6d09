#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "base/text.h"
#include "host/log.h"
#include "host/process.h"
#include "storage/leftover_name.h"
#include "storage/program_files.h"
#include "uninstall/self_removal_command.h"
#include "uninstall/session.h"

namespace tessarine {
namespace {

// A file that cannot be renamed (open without delete sharing) is tried again for about two
// seconds: a scanner or an indexer lets go of it in that time.
constexpr int kSetAsideTries = 20;
constexpr auto kSetAsidePause = std::chrono::milliseconds(100);

host::Result<std::optional<Path>> set_aside_retrying(const RemovalFile& file, host::Files& files) {
    host::Result<std::optional<Path>> aside = set_aside(Path(file.path), file.product_file, files);
    for (int tries = 1; !aside && tries < kSetAsideTries; ++tries) {
        std::this_thread::sleep_for(kSetAsidePause);
        aside = set_aside(Path(file.path), file.product_file, files);
    }
    return aside;
}

}  // namespace

SelfRemovalPlan set_aside_own_files(host::Machine& machine, const RecordedInstall& recorded) {
    host::Files& files = machine.files;
    SelfRemovalPlan plan;
    log_recorded_install(recorded);
    if (recorded.is_install()) {
        // The recorded install's files go, whichever copy of the program runs the uninstall; the
        // running copy is among them only when it is the installed program.
        sweep_leftovers(*recorded.folder, files);
        plan = plan_recorded_removal(recorded.folder->native());
    } else {
        // No install to remove: the running copy removes itself, with its folder's files when the
        // folder's name says it is an install folder.
        host::Result<Path> program = machine.program.path();
        if (!program) {
            host::log_step("set aside the program's files", program.error());
            return {};
        }
        const Path folder = program->parent();
        // What an earlier removal or install left here goes first; this removal's own follow.
        if (!folder.empty()) sweep_leftovers(folder, files);
        plan = plan_self_removal(program->native(), folder.native());
    }
    // Each file to delete is renamed to a name of this removal's own first.
    return set_aside_files(
        std::move(plan),
        [&files](const RemovalFile& file) -> SetAsideOutcome {
            host::Result<std::optional<Path>> aside = set_aside_retrying(file, files);
            if (!aside) {
                host::log_step("set aside " + utf8_from_wide(file.path), "left in place",
                               aside.error().text());
                return {SetAsideOutcome::Kind::not_renamed};
            }
            if (!*aside) return {SetAsideOutcome::Kind::not_there};
            host::log_step("set aside " + utf8_from_wide(file.path), "ok", (*aside)->text());
            return {SetAsideOutcome::Kind::renamed, (*aside)->native()};
        });
}

void schedule_binary_self_removal_and_exit(host::Machine& machine, const SelfRemovalPlan& plan) {
    if (!plan.files.empty() || plan.folder) {
        SelfRemovalCommand command =
            build_self_removal_command(plan, "TESSARINE_" + hex_digits(unique_token(), 16));
        std::string logged = "started: cmd /C " + command.text;
        std::vector<host::EnvironmentVariable> environment;
        for (CommandVariable& variable : command.variables) {
            logged += "; " + utf8_from_wide(variable.name) + "=" + utf8_from_wide(variable.value);
            environment.push_back({std::move(variable.name), std::move(variable.value)});
        }
        // Without a command processor the set-aside files stay, for the next install or uninstall
        // in this folder to sweep; the uninstall itself is done.
        host::log_step(
            "self-removal",
            machine.processes.start_cmd_detached(wide_from_utf8(command.text), environment),
            logged);
    }
    std::exit(0);
}

}  // namespace tessarine

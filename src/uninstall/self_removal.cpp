#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "base/product.h"
#include "base/text.h"
#include "host/log.h"
#include "host/process.h"
#include "storage/leftover_name.h"
#include "storage/locations.h"
#include "storage/program_files.h"
#include "uninstall/removal_after_exit.h"
#include "uninstall/self_removal_command.h"
#include "uninstall/session.h"

namespace tessarine {
namespace {

// A file that cannot be renamed (open without delete sharing) is tried again for about two
// seconds: a scanner or an indexer lets go of it in that time.
constexpr int kSetAsideTries = 20;
constexpr auto kSetAsidePause = std::chrono::milliseconds(100);
// How long the copy waits for the uninstalling process to end before it deletes what it can.
constexpr auto kProgramEndWait = std::chrono::seconds(60);

host::Result<std::optional<Path>> set_aside_retrying(const RemovalFile& file, host::Files& files) {
    host::Result<std::optional<Path>> aside = set_aside(file.path, file.product_file, files);
    for (int tries = 1; !aside && tries < kSetAsideTries; ++tries) {
        std::this_thread::sleep_for(kSetAsidePause);
        aside = set_aside(file.path, file.product_file, files);
    }
    return aside;
}

// Writes a copy of the running program to a new file of its own in the temporary folder and starts
// it to remove `removal`. Gives the copy's path, or why it could not start (its file then gone).
std::expected<Path, std::string> start_removal_copy(host::Machine& machine,
                                                    const RemovalAfterExit& removal) {
    host::Files& files = machine.files;
    const Place temp = temp_folder(machine.environment);
    if (!temp) return std::unexpected(temp.error().text());
    host::Result<std::string> bytes = machine.program.bytes();
    if (!bytes) return std::unexpected(bytes.error().text());
    const std::uint64_t seed = unique_token();
    auto name_for = [&](std::uint32_t attempt) {
        return Path::from_text(std::string(product::kRemovalCopyPrefix.text()) +
                               hex_digits(seed + attempt, 16) + ".exe");
    };
    host::Result<Path> copy = host::write_new_file_in(*temp, name_for, *bytes, files);
    if (!copy)
        return std::unexpected("write a copy in " + temp->text() + ": " + copy.error().text());
    host::Result<> started = machine.processes.start_program_copy(
        *copy, product::kRemovalCopyOption.wtext(), removal_variables(removal));
    if (!started) {
        // Gone already when it was opened for deletion on close; otherwise deleted here.
        (void)files.delete_file(*copy);
        return std::unexpected("start " + copy->text() + ": " + started.error().text());
    }
    return *copy;
}

// The delayed command of cmd.exe, for when no copy could start.
void start_delayed_command(host::Processes& processes, const SelfRemovalPlan& plan) {
    const SelfRemovalCommand command =
        build_self_removal_command(plan, "TESSARINE_" + hex_digits(unique_token(), 16));
    std::string logged = "started: cmd /D /V:OFF /C " + command.text;
    for (const host::EnvironmentVariable& variable : command.variables) {
        logged += "; " + utf8_from_wide(variable.name) + "=" + utf8_from_wide(variable.value);
    }
    // Without a command processor the set-aside files stay, for the next install or uninstall
    // in this folder to sweep; the uninstall itself is done.
    host::log_step("self-removal",
                   processes.start_cmd_detached(wide_from_utf8(command.text), command.variables),
                   logged);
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
        plan = plan_recorded_removal(*recorded.folder);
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
        plan = plan_self_removal(*program, folder);
    }
    // Each file to delete is renamed to a name of this removal's own first.
    return set_aside_files(
        std::move(plan),
        [&files](const RemovalFile& file) -> SetAsideOutcome {
            host::Result<std::optional<Path>> aside = set_aside_retrying(file, files);
            if (!aside) {
                host::log_step("set aside " + file.path.text(), "left in place",
                               aside.error().text());
                return {SetAsideOutcome::Kind::not_renamed};
            }
            if (!*aside) return {SetAsideOutcome::Kind::not_there};
            host::log_step("set aside " + file.path.text(), "ok", (*aside)->text());
            return {SetAsideOutcome::Kind::renamed, **aside};
        });
}

void schedule_binary_self_removal_and_exit(host::Machine& machine, const SelfRemovalPlan& plan) {
    if (!plan.files.empty() || plan.folder) {
        const RemovalAfterExit removal = removal_of(plan);
        std::expected<Path, std::string> copy = start_removal_copy(machine, removal);
        if (copy) {
            std::string detail = "by " + copy->text() + ", removing";
            for (const Path& file : removal.files) detail += " " + file.text() + ";";
            if (removal.folder) detail += " the folder " + removal.folder->text() + " when empty";
            host::log_step("self-removal", "started", detail);
        } else {
            host::log_step("self-removal by a copy", "not started", copy.error());
            start_delayed_command(machine.processes, plan);
        }
    }
    std::exit(0);
}

void run_removal_copy(host::Machine& machine, const host::InheritedHandles& handles) {
    // A command line that names no process of ours is not the uninstall's: nothing is removed.
    if (!machine.processes.wait_for_inherited_process(handles, kProgramEndWait)) return;
    const RemovalAfterExit removal = removal_from_variables(
        [&](std::wstring_view name) { return machine.environment.variable(name); });
    (void)remove_after_exit(removal, machine.files, [](std::chrono::milliseconds pause) {
        std::this_thread::sleep_for(pause);
    });
    // The copy's own file goes when the last handle to it closes, after this image is gone.
    (void)machine.processes.hand_on_own_file(handles);
}

}  // namespace tessarine

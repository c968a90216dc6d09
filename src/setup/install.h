// The install transaction behind POST /api/setup/install, and behind --silent.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "assets/texts.h"
#include "base/path.h"
#include "host/machine.h"
#include "setup/install_request.h"
#include "setup/integration.h"

namespace tessarine {

struct InstallContext {
    // Every file, registry value, shortcut and process of the install goes through here, and
    // the program that the install places comes from it.
    host::Machine& machine;
    Path appdata;
    // Called right before the installed copy is started: the session lets go of the one-page
    // lock, so that the copy opens its own page while this one closes.
    std::function<void()> before_launch{};
    // The language of the sentences that the reply gives for a folder it cannot use.
    assets::Language language = assets::Language::english;
};

// What an install can fail at; every later step is best effort.
enum class InstallStep {
    folder_text,       // a folder text that is not a full path: nothing was done
    folder_is_a_file,  // a folder text names a file: nothing was done
    install_folder,    // the install folder cannot be made
    copy,              // the program could not be placed in it
};

struct InstallFailure {
    InstallStep step;
    std::string text;  // the words the page shows: a plain sentence, or the system's
};

struct Installed {
    Path install_dir;
    bool launched = false;  // the request's launch flag: a program that would not start is not seen
    IntegrationOutcome integration{};  // the shortcuts, the uninstall entry, the file type
};

using InstallOutcome = std::expected<Installed, InstallFailure>;

// Installs for the current user. Fails when a folder text is refused, the install folder cannot be
// made or the program cannot be placed; nothing after the failed step is done. What the shell
// integration could not make is no failure: the outcome names it. Each step goes to the step log.
[[nodiscard]] InstallOutcome run_install(const InstallRequest& request,
                                         const InstallContext& context);

}  // namespace tessarine

#pragma once

#include <optional>

#include "assets/texts.h"
#include "base/path.h"
#include "host/machine.h"

namespace tessarine {

struct SetupOptions {
    // With a port file, no window is opened: the port goes into the file and the idle rule is off.
    std::optional<Path> port_file;
    // The language of the page and of the install's sentences.
    assets::Language language = assets::Language::english;
};

// The setup session: serves the setup page until the page closes it or goes away. False when the
// page's window could not be watched and nothing was served.
[[nodiscard]] bool run_native_install_cli(host::Machine& machine, const SetupOptions& options);

}  // namespace tessarine

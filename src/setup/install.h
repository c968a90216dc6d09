// The install transaction behind POST /api/setup/install.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "setup/install_request.h"

namespace tessarine {

struct InstallContext {
    std::filesystem::path running_program;
    std::wstring appdata;
    // Called right before the installed copy is started: the session lets go of the one-page
    // lock, so that the copy opens its own page while this one closes.
    std::function<void()> before_launch;
};

// Installs for the current user and gives the whole HTTP reply: 200 with {"ok":true,...}, or 500
// with the system's words when the install folder cannot be made or the program cannot be copied.
// Every later step is best effort.
std::string run_install(const InstallRequest& request, const InstallContext& context);

}  // namespace tessarine

#pragma once

namespace tessarine {

// The setup session: serves the setup page until the page closes it or goes away.
void run_native_install_cli();

}  // namespace tessarine

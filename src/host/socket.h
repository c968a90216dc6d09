// The loopback listener of a session, over Winsock.
#pragma once

#include <memory>

#include "host/error.h"
#include "server/serve_loop.h"

namespace tessarine::host {

// A non-blocking TCP listener on 127.0.0.1 with a port that the system picked.
[[nodiscard]] Result<std::unique_ptr<Listener>> bind_loopback_listener();

}  // namespace tessarine::host

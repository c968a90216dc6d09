// The loopback listener of a session, over Winsock.
#pragma once

#include <memory>

#include "server/serve_loop.h"

namespace tessarine::host {

// A non-blocking TCP listener on 127.0.0.1 with a port that the system picked, or nothing when
// binding or reading the bound address fails.
std::unique_ptr<Listener> bind_loopback_listener();

}  // namespace tessarine::host

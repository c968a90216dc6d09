// Where the pages are served: the loopback address and the port the system picked.
#pragma once

#include <cstdint>
#include <string>

namespace tessarine {

// "127.0.0.1:PORT", as a request's Host names the server.
std::string loopback_host(std::uint16_t port);

// "http://127.0.0.1:PORT/", the page's address.
std::string loopback_address(std::uint16_t port);

}  // namespace tessarine

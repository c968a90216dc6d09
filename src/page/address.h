// Where the pages are served: the loopback address and the port the system picked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessarine {

// "127.0.0.1:PORT", as a request's Host names the server.
std::string loopback_host(std::uint16_t port);

// "http://127.0.0.1:PORT/", the server's address.
std::string loopback_address(std::uint16_t port);

// The page's address: "http://127.0.0.1:PORT/?key=KEY", or the server's address when there is no
// key (an earlier build's page).
std::string page_address(std::uint16_t port, std::string_view key);

}  // namespace tessarine

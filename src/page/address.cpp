#include "page/address.h"

namespace tessarine {

std::string loopback_host(std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

std::string loopback_address(std::uint16_t port) { return "http://" + loopback_host(port) + "/"; }

std::string page_address(std::uint16_t port, std::string_view key) {
    if (key.empty()) return loopback_address(port);
    return loopback_address(port) + "?key=" + std::string(key);
}

}  // namespace tessarine

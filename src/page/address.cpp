#include "page/address.h"

namespace tessarine {

std::string loopback_host(std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

std::string loopback_address(std::uint16_t port) { return "http://" + loopback_host(port) + "/"; }

}  // namespace tessarine

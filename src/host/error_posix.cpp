#include <cerrno>
#include <cstring>

#include "host/error.h"

namespace tessarine::host {

// The native build has no system message table: the code is all there is to say.
std::string Error::text() const {
    if (!words.empty()) return words;
    return std::string(operation) + " failed (os error " + std::to_string(code) + ")";
}

Error last_error(std::string_view operation) {
    return Error{operation, static_cast<std::uint32_t>(errno)};
}

}  // namespace tessarine::host

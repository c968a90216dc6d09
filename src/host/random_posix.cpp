#include <sys/random.h>

#include <cerrno>

#include "host/random.h"

namespace tessarine::host {

Result<> random_bytes(std::span<std::uint8_t> into) {
    for (std::size_t done = 0; done < into.size();) {
        const ssize_t n = getrandom(into.data() + done, into.size() - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::unexpected(last_error("getrandom"));
        done += static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace tessarine::host

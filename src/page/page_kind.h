// Which of the two pages a session shows.
#pragma once

namespace tessarine {

enum class PageKind { setup, uninstall };

}  // namespace tessarine

#pragma once

// Recognising the product's Edge window by its title. Pure text tests; reading titles from the
// window manager (host/app_window.h, kTitleBufferUnits long at most) lives with the window
// watcher.

#include <string_view>

namespace tessarine {

// Whether a window with this UTF-8 title is taken for the product's window. The first rule that
// applies decides:
//   1. a title containing "Antigravity", "Visual Studio" or "VS Code" is not (code editors that
//      show a project or file named after the product);
//   2. exactly "Tessarine", ASCII letters compared without regard to case, is;
//   3. a title beginning with "Tessarine" is;
//   4. a title ending with " Tessarine" is ("Install Tessarine", "Board - Tessarine");
//   5. a title containing "127.0.0.1" is (Edge shows the page address until the page's own
//      title has loaded);
//   6. any other is not.
// Rules 1, 3, 4 and 5 compare case-sensitively.
bool is_app_window_title(std::string_view utf8_title);

// Whether the UTF-8 title is exactly one of the two pages' titles ("Install Tessarine",
// "Uninstall Tessarine") in one of the languages the program has: a window by which a newer setup
// closes an open page.
bool is_page_title(std::string_view utf8_title);

}  // namespace tessarine

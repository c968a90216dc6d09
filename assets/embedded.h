// The data files compiled into the executable. The build stores each compressed
// (cmake/pack_asset.py); the first call for one expands it, and every later call gives the same
// bytes. Each is served or written byte for byte as it was given to the build; none is ever read
// from disk or changed.
#pragma once

#include <span>
#include <string_view>

namespace tessarine::assets {

std::string_view setup_page();
std::string_view uninstall_page();
std::span<const char> product_image();  // PNG, served at /tessarine_icon.png
std::span<const char> icon_file();      // ICO, installed as Tessarine.ico
std::span<const char> webview2_loader();  // installed as WebView2Loader.dll, never loaded
std::string_view text_lines();  // every text of every language, one a line (assets/texts.h)

// Ends the program: an asset did not expand to the bytes that the build stored, so the
// executable's own image is damaged and nothing it would serve or write could be trusted.
[[noreturn]] void damaged_image();

}  // namespace tessarine::assets

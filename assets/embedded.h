// The data files compiled into the executable. Each is served or written byte for byte; none is
// ever read from disk, decoded or changed.
#pragma once

#include <span>
#include <string_view>

namespace tessarine::assets {

std::string_view setup_page();
std::string_view uninstall_page();
std::span<const char> product_image();  // PNG, served at /tessarine_icon.png
std::span<const char> icon_file();      // ICO, installed as Tessarine.ico
std::span<const char> webview2_loader();  // installed as WebView2Loader.dll, never loaded

}  // namespace tessarine::assets

#include "assets/embedded.h"

#define TESSARINE_ASSET(name)                                    \
    extern "C" const char tessarine_asset_##name##_begin[];      \
    extern "C" const char tessarine_asset_##name##_end[];        \
    static std::span<const char> name##_bytes() {                \
        return {tessarine_asset_##name##_begin, tessarine_asset_##name##_end}; \
    }

TESSARINE_ASSET(setup_page)
TESSARINE_ASSET(uninstall_page)
TESSARINE_ASSET(product_image)
TESSARINE_ASSET(icon_file)
TESSARINE_ASSET(webview2_loader)

namespace tessarine::assets {

static std::string_view as_text(std::span<const char> bytes) { return {bytes.data(), bytes.size()}; }

std::string_view setup_page() { return as_text(setup_page_bytes()); }
std::string_view uninstall_page() { return as_text(uninstall_page_bytes()); }
std::span<const char> product_image() { return product_image_bytes(); }
std::span<const char> icon_file() { return icon_file_bytes(); }
std::span<const char> webview2_loader() { return webview2_loader_bytes(); }

}  // namespace tessarine::assets

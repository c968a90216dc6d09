/*
 * Expands each linked-in asset on first use and hands out views of the result. The macro makes one
 * holder per asset, whose static string is filled once through `expanded` and `unpack`, even when
 * threads race for it; the public accessors only wrap these holders. An asset that does not unpack
 * aborts the program, so callers have no error to handle.
 */
#include "assets/embedded.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "assets/packed.h"

// The two symbols bound the packed bytes, `_end` being one past the last. The static string owns
// what the views point to, so they stay valid until static destruction.
#define TESSARINE_ASSET(name)                                                          \
    extern "C" const unsigned char tessarine_asset_##name##_begin[];                   \
    extern "C" const unsigned char tessarine_asset_##name##_end[];                     \
    static const std::string& name##_bytes() {                                         \
        static const std::string bytes =                                               \
            expanded({tessarine_asset_##name##_begin, tessarine_asset_##name##_end});  \
        return bytes;                                                                  \
    }

namespace {

std::string expanded(std::span<const unsigned char> packed) {
    std::optional<std::string> bytes = tessarine::assets::unpack(packed);
    if (!bytes) tessarine::assets::damaged_image();
    // `*bytes` is not a plain local name, so without the move the whole asset would be copied.
    return std::move(*bytes);
}

}  // namespace

TESSARINE_ASSET(setup_page)
TESSARINE_ASSET(uninstall_page)
TESSARINE_ASSET(product_image)
TESSARINE_ASSET(icon_file)
TESSARINE_ASSET(webview2_loader)
TESSARINE_ASSET(text_lines)

namespace tessarine::assets {

std::string_view setup_page() { return setup_page_bytes(); }
std::string_view uninstall_page() { return uninstall_page_bytes(); }
std::span<const char> product_image() { return product_image_bytes(); }
std::span<const char> icon_file() { return icon_file_bytes(); }
std::span<const char> webview2_loader() { return webview2_loader_bytes(); }
std::string_view text_lines() { return text_lines_bytes(); }

void damaged_image() { std::abort(); }

}  // namespace tessarine::assets

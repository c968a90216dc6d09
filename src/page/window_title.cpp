/*
 * Recognises the product's windows by title, in two degrees: one check accepts whatever looks like
 * the app's window, the other only a page's exact title.
 */
#include "page/window_title.h"

#include <array>

#include "assets/texts.h"
#include "base/product.h"
#include "base/text.h"

namespace tessarine {
namespace {

constexpr std::string_view kProductName = product::kName.text();
// The space in front makes the name a word of its own at the title's end.
constexpr product::Fact kNameAsLastWord = product::Fact(" ") + product::kName;
constexpr std::array<std::string_view, 3> kEditorNames = {"Antigravity", "Visual Studio",
                                                          "VS Code"};

}  // namespace

bool is_app_window_title(std::string_view utf8_title) {
    // Editors are ruled out first, since a project named after the product puts that name in their
    // titles too.
    for (const std::string_view editor : kEditorNames) {
        if (utf8_title.find(editor) != std::string_view::npos) {
            return false;
        }
    }
    return equals_ascii_case_insensitive(utf8_title, kProductName) ||
           utf8_title.starts_with(kProductName) || utf8_title.ends_with(kNameAsLastWord.text()) ||
           utf8_title.find("127.0.0.1") != std::string_view::npos;
}

// Every language is tried, as the open page may speak another than this session.
bool is_page_title(std::string_view utf8_title) {
    for (std::size_t i = 0; i < assets::language_tags().size(); ++i) {
        const auto language = static_cast<assets::Language>(i);
        if (utf8_title == assets::text(language, assets::Text::setup_title) ||
            utf8_title == assets::text(language, assets::Text::uninstall_title)) {
            return true;
        }
    }
    return false;
}

}  // namespace tessarine

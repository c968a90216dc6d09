#include "host/window_title.h"

#include <algorithm>
#include <array>

#include "base/product.h"

namespace tessarine {
namespace {

constexpr std::string_view kProductName = product::kName.text();
constexpr product::Fact kNameAsLastWord = product::Fact(" ") + product::kName;
constexpr std::array<std::string_view, 3> kEditorNames = {"Antigravity", "Visual Studio",
                                                          "VS Code"};

bool equals_ascii_case_insensitive(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

bool is_app_window_title(std::string_view utf8_title) {
    for (const std::string_view editor : kEditorNames) {
        if (utf8_title.find(editor) != std::string_view::npos) {
            return false;
        }
    }
    return equals_ascii_case_insensitive(utf8_title, kProductName) ||
           utf8_title.starts_with(kProductName) ||
           utf8_title.ends_with(kNameAsLastWord.text()) ||
           utf8_title.find("127.0.0.1") != std::string_view::npos;
}

}  // namespace tessarine

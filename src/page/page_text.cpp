/*
 * Puts the texts of one language into the pages and the reply sentences. A language tag is first
 * turned into a Language, whose number then picks the tag, the direction and the texts. Both
 * fillers go through their input once and never look again at what they have put in.
 */
#include "page/page_text.h"

#include <algorithm>

#include "base/language_tag.h"
#include "base/html_escape.h"
#include "base/json_string.h"
#include "base/text.h"

namespace tessarine {

assets::Language language_for_tag(std::string_view tag) {
    // The match is an index into language_tags, so the enum must list the languages in that order.
    std::optional<std::size_t> found = match_language_tag(tag, assets::language_tags());
    return found ? static_cast<assets::Language>(*found) : assets::Language::english;
}

std::string localize_page(std::string_view page, assets::Language language) {
    const std::span<const std::string_view> keys = assets::text_keys();
    std::string out;
    out.reserve(page.size() + page.size() / 4);
    for (std::size_t at = 0;;) {
        std::size_t open = page.find("{{", at);
        // With no opening braces `close` becomes npos too, so one test ends the loop for both
        // cases and copies the rest as it is.
        std::size_t close = open == std::string_view::npos ? open : page.find("}}", open + 2);
        if (close == std::string_view::npos) {
            out.append(page.substr(at));
            return out;
        }
        out.append(page.substr(at, open - at));
        std::string_view name = page.substr(open + 2, close - open - 2);
        const bool script = name.starts_with("js:");
        if (script) name.remove_prefix(3);
        auto key = std::ranges::find(keys, name);
        if (name == "lang") {
            out.append(assets::language_tags()[static_cast<std::size_t>(language)]);
        } else if (name == "dir") {
            out.append(assets::right_to_left(language) ? "rtl" : "ltr");
        } else if (key == keys.end()) {
            // Copied from the page and not from `name`, which may have lost its js: by now.
            out.append(page.substr(open, close + 2 - open));
        } else {
            std::string_view text =
                assets::text(language, static_cast<assets::Text>(key - keys.begin()));
            // The script form brings its own quotes, so the marker stands unquoted in the page.
            out.append(script ? serde_json_string(text) : html_escape_attr(text));
        }
        at = close + 2;
    }
}

std::string text_with(assets::Language language, assets::Text key, std::string_view name,
                      std::string_view value) {
    return fill_text(language, key, {{name, value}});
}

std::string fill_text(assets::Language language, assets::Text key,
                      std::initializer_list<TextValue> values) {
    const std::string_view text = assets::text(language, key);
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const TextValue* found = nullptr;
        if (text[at] == '{') {
            for (const TextValue& value : values) {
                // Where the closing brace must be: for {n} at 6 that is 8, and the scan goes on at
                // 9.
                const std::size_t end = at + 1 + value.name.size();
                if (text.substr(at + 1, value.name.size()) == value.name && end < text.size() &&
                    text[end] == '}') {
                    found = &value;
                }
            }
        }
        // A brace that opens none of the given names is copied like any other character, so an
        // unfilled placeholder stays visible.
        if (found == nullptr) {
            out.push_back(text[at++]);
            continue;
        }
        out.append(found->value);
        at += found->name.size() + 2;
    }
    return out;
}

}  // namespace tessarine

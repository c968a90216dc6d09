// The pages and the reply sentences in the language of the session.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "assets/texts.h"

namespace tessarine {

// The language that `tag` asks for (match_language_tag over the languages there are), else
// English.
assets::Language language_for_tag(std::string_view tag);

// `page` with its text markers filled: {{key}} by the text of `key` escaped for HTML, {{js:key}}
// by the text as a JavaScript string literal, {{lang}} by the language's tag, {{dir}} by its
// direction (rtl or ltr). A marker that names
// no text is left as it is (the build checks that the pages' markers name texts).
std::string localize_page(std::string_view page, assets::Language language);

// The text of `key` with its placeholder {`name`} replaced by `value`.
std::string text_with(assets::Language language, assets::Text key, std::string_view name,
                      std::string_view value);

// The text of `key` with each placeholder {name} of `values` replaced, in one pass, so that a value
// that holds a placeholder's name is taken as it is.
struct TextValue {
    std::string_view name;
    std::string_view value;
};
std::string fill_text(assets::Language language, assets::Text key,
                      std::initializer_list<TextValue> values);

}  // namespace tessarine

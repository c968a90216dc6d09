// The program's own texts in every language it has: both pages and the sentences of its replies.
// The build makes the table from one catalogue per language (assets/texts/TAG.txt) and stops when
// a catalogue lacks a key; it adds a pseudo-language, each English text about 40% longer and
// accented, so that the pages can be shown to fit longer texts, and the same pseudo-language on a
// right-to-left page.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "assets/text_keys.h"  // made by the build: enum class Text, kTextCount, kLanguageCount

namespace tessarine::assets {

// One of the languages: its place in language_tags(). English is the first, the pseudo-languages
// the last.
enum class Language : unsigned char { english = 0 };

// The BCP 47 tags of the languages, in the order of Language.
std::span<const std::string_view> language_tags();

// The keys of the texts, in the order of Text: the names that a page's markers use.
std::span<const std::string_view> text_keys();

// Whether `language` is written right to left (its pages are mirrored).
bool right_to_left(Language language);

// The text of `key` in `language`, as it is shown (not escaped for any markup).
std::string_view text(Language language, Text key);

}  // namespace tessarine::assets

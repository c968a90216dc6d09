#include "page/page_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "page/window_title.h"

namespace tessarine {
namespace {

using assets::Language;
using assets::Text;

Language language(std::string_view tag) { return language_for_tag(tag); }

TEST(PageText, FillsTextMarkersEscapedForTheirPlace) {
    EXPECT_EQ(localize_page(R"(<html lang="{{lang}}"><p>{{setup_tagline}}</p><script>const t = {{js:setup_found_other}};</script>)",
                            Language::english),
              R"(<html lang="en"><p>Offline-first spatial canvas · Free &amp; Private</p><script>const t = "Found {n} existing boards — your boards will be preserved.";</script>)");
    EXPECT_EQ(localize_page("{{lang}}|{{setup_install}}|{{js:reply_boards_dir_empty}}", language("de")),
              R"(de|Installieren|"Es ist kein Board-Ordner angegeben. Wählen Sie einen Ordner.")");
    // The direction follows the language.
    for (const auto& [tag, dir] : {std::pair{"en", "ltr"}, {"ja", "ltr"}, {"ar-EG", "rtl"},
                                   {"he", "rtl"}, {"qps-ploc", "ltr"}, {"qps-plocm", "rtl"}}) {
        EXPECT_EQ(localize_page("{{dir}}", language(tag)), dir) << tag;
    }
    // A marker that names no text, and braces that make no marker, stay as they are.
    EXPECT_EQ(localize_page("{{nothing}} {{ {single} }} {{", Language::english),
              "{{nothing}} {{ {single} }} {{");
    // A text with a quote and a backslash, as a script literal.
    EXPECT_EQ(localize_page("{{js:reply_install_dir_file}}", Language::english),
              R"("The install folder \"{folder}\" is a file, not a folder. Choose a folder.")");
}

TEST(PageText, TakesTheLanguageOfTheTagOrEnglish) {
    EXPECT_EQ(assets::language_tags()[static_cast<std::size_t>(language("pt-PT"))], "pt-BR");
    EXPECT_EQ(assets::language_tags()[static_cast<std::size_t>(language("ZH-hans"))], "zh-CN");
    EXPECT_EQ(assets::language_tags()[static_cast<std::size_t>(language("qps-ploc"))], "qps-ploc");
    EXPECT_EQ(language("sv-SE"), Language::english);
    EXPECT_EQ(language(""), Language::english);
    EXPECT_EQ(assets::language_tags().front(), "en");
}

TEST(PageText, EveryLanguageHasEveryTextAndItsPlaceholders) {
    for (std::size_t l = 0; l < assets::language_tags().size(); ++l) {
        const auto lang = static_cast<Language>(l);
        for (std::size_t k = 0; k < assets::kTextCount; ++k) {
            const auto key = static_cast<Text>(k);
            if (key == Text::setup_fresh_hint_after) continue;  // empty where the name ends the hint
            // A count sentence's plural forms other than "other" are empty where the language
            // has not that form.
            const std::string_view name = assets::text_keys()[k];
            if (name.starts_with("setup_found_") || name.starts_with("uninstall_count_")) {
                if (!name.ends_with("_other") && name != "uninstall_count_join") continue;
            }
            EXPECT_FALSE(assets::text(lang, key).empty())
                << assets::language_tags()[l] << " " << assets::text_keys()[k];
        }
        EXPECT_EQ(text_with(lang, Text::setup_found_other, "n", "7").find("{n}"), std::string::npos);
        EXPECT_NE(text_with(lang, Text::setup_found_other, "n", "7").find('7'), std::string::npos);
    }
    EXPECT_EQ(text_with(Language::english, Text::reply_install_dir_file, "folder", "D:\\x"),
              "The install folder \"D:\\x\" is a file, not a folder. Choose a folder.");
}

TEST(PageText, FillsSeveralPlaceholdersInOnePass) {
    // A value that holds a placeholder's name is taken as it is.
    EXPECT_EQ(fill_text(Language::english, Text::reply_list_last, {{"a", "{b}"}, {"b", "x"}}),
              "{b} and x");
    EXPECT_EQ(fill_text(language("ja"), Text::reply_part_with_reason,
                        {{"part", "P"}, {"why", "$& {part}"}}),
              "P（$& {part}）");
    EXPECT_EQ(fill_text(Language::english, Text::reply_missing, {}),
              "Tessarine is installed, but {parts} could not be made.");
}

// The window watcher knows the app window by its title, the page's title, in every language.
TEST(PageText, EveryWindowTitleIsKnownForTheProducts) {
    for (std::size_t l = 0; l < assets::language_tags().size(); ++l) {
        for (Text title : {Text::setup_title, Text::uninstall_title}) {
            EXPECT_TRUE(is_app_window_title(assets::text(static_cast<Language>(l), title)))
                << assets::language_tags()[l];
        }
    }
}

}  // namespace
}  // namespace tessarine

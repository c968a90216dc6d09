#include "base/language_tag.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string_view>

namespace tessarine {
namespace {

constexpr std::array<std::string_view, 10> kOffered = {"en",    "de", "pt-BR", "zh-CN", "ja",
                                                       "zh-TW", "ko", "ar",    "he",    "qps-ploc"};

TEST(LanguageTag, TakesTheTagThenEachParentThenNothing) {
    struct Case {
        std::string_view wanted;
        std::optional<std::size_t> found;
    };
    constexpr std::size_t en = 0, de = 1, pt_br = 2, zh_cn = 3, ja = 4, zh_tw = 5, ko = 6, ar = 7,
                          he = 8, pseudo = 9;
    const Case cases[] = {
        {"de", de},          {"de-DE", de},        {"DE-at", de},        {"de_CH", de},
        {"de-AT-1996", de},  {"en-US", en},        {"en-GB", en},        {"pt-BR", pt_br},
        {"pt-PT", pt_br},    {"pt", pt_br},        {"zh-CN", zh_cn},     {"zh-Hans-CN", zh_cn},
        {"zh-SG", zh_cn},    {"zh", zh_cn},        {"ja-JP", ja},        {"qps-ploc", pseudo},
        {"zh-TW", zh_tw},    {"zh-Hant", zh_tw},   {"zh-Hant-HK", zh_tw}, {"zh-MO", zh_tw},
        {"zh_HK", zh_tw},    {"zh-Hant-CN", zh_tw}, {"zh-Hans-HK", zh_cn}, {"zh-Hans-TW", zh_cn},
        {"ZH-tw", zh_tw},    {"zh-TWN", zh_cn},    {"ko-KR", ko},        {"ko", ko},
        {"ar-EG", ar},       {"ar", ar},           {"ar-SA", ar},        {"he-IL", he},
        {"fr-FR", {}},       {"sr-Latn-RS", {}},   {"", {}},             {"-", {}},
        {"de DE", {}},       {"dé", {}},           {"d", {}},            {"e", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(match_language_tag(c.wanted, kOffered), c.found) << c.wanted;
    }
}

TEST(LanguageTag, NeverTakesOneChineseScriptForTheOther) {
    constexpr std::array<std::string_view, 2> simplified_only = {"en", "zh-CN"};
    constexpr std::array<std::string_view, 2> traditional_only = {"en", "zh-TW"};
    for (std::string_view wanted : {"zh-TW", "zh-HK", "zh-Hant"}) {
        EXPECT_EQ(match_language_tag(wanted, simplified_only), std::nullopt) << wanted;
    }
    for (std::string_view wanted : {"zh", "zh-CN", "zh-Hans-HK"}) {
        EXPECT_EQ(match_language_tag(wanted, traditional_only), std::nullopt) << wanted;
    }
}

}  // namespace
}  // namespace tessarine

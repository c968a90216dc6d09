// Matching a BCP 47 language tag (de, pt-BR, zh-Hans-CN) against the languages the program has.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tessarine {

// The index of the offered language that `wanted` asks for, or nothing. Tags compare without
// regard to letter case, and "_" counts as "-". The wanted tag is tried whole, then without its
// last subtag, and so on up to its language (de-AT-1996, de-AT, de); each try takes an offered
// tag that is the same, or, when the try is a language alone, the first offered tag of that
// language (pt finds pt-BR). Chinese asks for the traditional script by its script (zh-Hant) or,
// without one, by its region (zh-TW, zh-HK, zh-MO), else for the simplified one (zh, zh-CN,
// zh-Hans-HK), and takes only an offered tag of that script: zh-HK finds zh-TW, never zh-CN. A tag that is empty or holds a character other than
// letters, digits, "-" and "_" asks for nothing.
std::optional<std::size_t> match_language_tag(std::string_view wanted,
                                              std::span<const std::string_view> offered);

}  // namespace tessarine

#include "base/language_tag.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tessarine {
namespace {

std::string normal_form(std::string_view tag) {
    std::string out(tag);
    for (char& c : out) {
        if (c == '_') c = '-';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view language_of(std::string_view tag) { return tag.substr(0, tag.find('-')); }

bool has_subtag(std::string_view tag, std::string_view subtag) {
    for (std::size_t at = tag.find(subtag); at != std::string_view::npos;
         at = tag.find(subtag, at + 1)) {
        if (at + subtag.size() == tag.size() || tag[at + subtag.size()] == '-') return true;
    }
    return false;
}

// Whether a Chinese tag asks for the traditional script: by its script, else by its region.
bool is_traditional_chinese(std::string_view tag) {
    if (language_of(tag) != "zh" || has_subtag(tag, "-hans")) return false;
    for (std::string_view subtag : {"-hant", "-tw", "-hk", "-mo"}) {
        if (has_subtag(tag, subtag)) return true;
    }
    return false;
}

}  // namespace

std::optional<std::size_t> match_language_tag(std::string_view wanted,
                                              std::span<const std::string_view> offered) {
    const bool well_formed =
        !wanted.empty() && std::ranges::all_of(wanted, [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '-' || c == '_';
        });
    if (!well_formed) return std::nullopt;
    const std::string tag = normal_form(wanted);
    const bool traditional = is_traditional_chinese(tag);

    // Chinese in one script never gets a catalogue in the other.
    std::vector<std::string> offers;
    for (std::string_view offer : offered) {
        std::string normal = normal_form(offer);
        if (is_traditional_chinese(normal) != traditional) normal.clear();
        offers.push_back(std::move(normal));
    }
    for (std::string_view attempt = tag; !attempt.empty();) {
        for (std::size_t i = 0; i < offers.size(); ++i) {
            if (offers[i] == attempt) return i;
        }
        if (attempt == language_of(attempt)) {
            for (std::size_t i = 0; i < offers.size(); ++i) {
                if (!offers[i].empty() && language_of(offers[i]) == attempt) return i;
            }
        }
        std::size_t last = attempt.rfind('-');
        attempt = last == std::string_view::npos ? std::string_view() : attempt.substr(0, last);
    }
    return std::nullopt;
}

}  // namespace tessarine

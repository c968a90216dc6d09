#include "host/same_place.h"

#include <utility>

#include "base/windows_path.h"

namespace tessarine::host {
namespace {

// Both paths as they really are, or both as they are named.
std::pair<Path, Path> comparable(const Path& a, const Path& b, Files& files) {
    Result<Path> real_a = files.final_path(a);
    Result<Path> real_b =
        real_a ? files.final_path(b) : Result<Path>(std::unexpected(real_a.error()));
    if (real_a && real_b) return {*real_a, *real_b};
    return {a, b};
}

}  // namespace

bool same_place(const Path& a, const Path& b, Files& files) {
    const auto [first, second] = comparable(a, b, files);
    return same_windows_path(first, second, LetterCase::ignore);
}

bool place_within(const Path& inner, const Path& outer, Files& files) {
    const auto [first, second] = comparable(inner, outer, files);
    return windows_path_within(first, second, LetterCase::ignore);
}

}  // namespace tessarine::host

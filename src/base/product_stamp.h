// Telling a copy of this product from another file of the same name, by its bytes: the program
// keeps its version right after the stamp's mark (product::kStamp), so a Tessarine.exe that holds
// the mark followed by a version is a build of this product, of that version.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace tessarine {

// The version that a build of this product keeps after its mark ("1.0.0"): one to 31 digits and
// dots after the mark's bytes, ended by a NUL. Nothing when the bytes hold no mark followed by one,
// as another program's do.
[[nodiscard]] std::optional<std::string> product_version_in(std::string_view bytes);

// Two versions compared part by part as numbers ("1.10.0" is after "1.9.2", "1.0" is "1.0.0").
[[nodiscard]] std::strong_ordering compare_versions(std::string_view a, std::string_view b);

}  // namespace tessarine

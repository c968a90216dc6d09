// Telling a copy of this product from another file of the same name, by its bytes: the program
// keeps its version right after the stamp's mark (product::kStamp), so a Tessarine.exe that holds
// the mark followed by a version is a build of this product, of that version.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessarine {

// The version that a build of this product keeps after its mark ("1.0.0"): one to 31 digits and
// dots after the mark's bytes, ended by a NUL. Nothing when the bytes hold no mark followed by one,
// as another program's do.
[[nodiscard]] std::optional<std::string> product_version_in(std::string_view bytes);

// Orders two version texts by their dot-separated numbers ("1.10.0" after "1.9.2"; a missing
// number counts as 0). Negative, zero or positive, as a before, equal to or after b. A part that is
// not a number compares as 0.
[[nodiscard]] int compare_versions(std::string_view a, std::string_view b);

}  // namespace tessarine

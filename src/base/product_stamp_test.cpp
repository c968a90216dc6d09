#include "base/product_stamp.h"

#include <gtest/gtest.h>

#include <string>

#include "base/product.h"

namespace tessarine {
namespace {

using namespace std::string_literals;

TEST(ProductVersionIn, ReadsTheVersionAfterTheMarkAndNothingElse) {
    const std::string mark("Tessarine product stamp\0"s);
    struct Case {
        std::string bytes;
        std::optional<std::string> version;
    };
    const Case cases[] = {
        {"MZ..." + mark + "1.0.0\0"s + "more", "1.0.0"},
        {mark + "0.9.9\0"s, "0.9.9"},
        {mark + "12.3\0"s, "12.3"},
        // A file named Tessarine.exe that is another program: no mark, or no version after it.
        {"MZ another program's bytes", std::nullopt},
        {"Tessarine product stamp 1.0.0\0"s, std::nullopt},
        {mark + "\0"s, std::nullopt},
        {mark + "1.0.0", std::nullopt},
        {mark + "v1.0\0"s, std::nullopt},
        {mark + std::string(40, '1') + "\0"s, std::nullopt},
        // A mark without a version first, then a stamp.
        {mark + "x\0"s + mark + "2.0.0\0"s, "2.0.0"},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(product_version_in(c.bytes), c.version);
    }
    // The program's own stamp, as its bytes hold it.
    const std::string own(reinterpret_cast<const char*>(&product::kStamp), sizeof product::kStamp);
    EXPECT_EQ(product_version_in(own), std::string(product::kVersion.text()));
}

}  // namespace
}  // namespace tessarine

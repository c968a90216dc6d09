/*
 * Compares the embedded assets, as their accessors give them, with the source files that the build
 * lists in `kAssetSources`, matched by name. It also checks that a second call returns the same
 * buffer.
 */
#include "assets/embedded.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "assets/asset_sources.h"  // made by the build

namespace tessarine::assets {
namespace {

std::string bytes_of(std::span<const char> bytes) { return {bytes.begin(), bytes.end()}; }

std::string file_bytes(const char* path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << "cannot read " << path;
    // A file that did not open gives an empty string here, since the expectation above does not
    // stop the test; the caller's emptiness check then reports it too.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedAssets, ExpandToTheFilesTheBuildPacked) {
    const std::map<std::string, std::string> expanded = {
        {"setup_page", std::string(setup_page())},
        {"uninstall_page", std::string(uninstall_page())},
        {"product_image", bytes_of(product_image())},
        {"icon_file", bytes_of(icon_file())},
        {"webview2_loader", bytes_of(webview2_loader())},
        {"text_lines", std::string(text_lines())},
    };
    // The loop below catches a listed asset that the map lacks; equal counts catch one in the map
    // that the build does not list, which would otherwise go uncompared.
    ASSERT_EQ(std::size(kAssetSources), expanded.size());
    for (const AssetSource& source : kAssetSources) {
        const auto found = expanded.find(source.name);
        ASSERT_NE(found, expanded.end()) << source.name;
        const std::string file = file_bytes(source.file);
        EXPECT_FALSE(file.empty()) << source.file;
        // Not EXPECT_EQ: the loader's bytes would fill the log.
        EXPECT_TRUE(found->second == file) << source.name << " differs from " << source.file;
    }
    // Each call gives the bytes expanded the first time.
    EXPECT_EQ(webview2_loader().data(), webview2_loader().data());
}

}  // namespace
}  // namespace tessarine::assets

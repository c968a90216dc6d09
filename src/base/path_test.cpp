#include "base/path.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarine {
namespace {

// The separator that joins, as the platform's file calls take it.
std::wstring sep(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) {
        if (c == L'|') c = Path::kSeparator;
    }
    return out;
}

TEST(Path, JoinsWithOneSeparator) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* joined;  // '|' stands for the platform's separator
    };
    const Case cases[] = {
        {L"", L"a", L"a"},   {L"a", L"b", L"a|b"},         {L"a|", L"b", L"a|b"},
        {L"|", L"b", L"|b"}, {L"a|b", L"c|d", L"a|b|c|d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((Path(sep(c.folder)) / sep(c.name)).native(), sep(c.joined)) << sep(c.folder);
    }
}

TEST(Path, TakesTheLastNameApart) {
    struct Case {
        const wchar_t* path;  // '|' stands for the platform's separator
        const wchar_t* parent;
        const wchar_t* name;
    };
    const Case cases[] = {
        {L"a|b|c", L"a|b", L"c"}, {L"a||c", L"a", L"c"}, {L"a|b|", L"a|b", L""}, {L"a", L"", L"a"},
        {L"|a", L"|", L"a"},      {L"|", L"|", L""},     {L"", L"", L""},
    };
    for (const Case& c : cases) {
        const Path path(sep(c.path));
        EXPECT_EQ(path.parent().native(), sep(c.parent)) << path.text();
        EXPECT_EQ(path.name(), sep(c.name)) << path.text();
    }
}

// Windows' rules on both builds, so that the native tests see the same path algebra.
TEST(Path, KnowsTheRootsOfWindowsPaths) {
    EXPECT_EQ(Path(LR"(C:\a)").parent().native(), LR"(C:\)");
    EXPECT_EQ(Path(LR"(C:\)").parent().native(), LR"(C:\)");
    EXPECT_EQ(Path(L"C:a").parent().native(), L"C:");
    EXPECT_EQ(Path(L"C:").name(), L"");
    EXPECT_EQ((Path(L"C:") / L"a").native(), L"C:a");
    EXPECT_EQ(Path(LR"(\\server\share\a)").parent().native(), LR"(\\server\share)");
    EXPECT_EQ(Path(LR"(\\server\share)").name(), L"share");
    EXPECT_EQ(Path(L"C:/a/b").name(), L"b");
    EXPECT_EQ((Path(L"/tmp/x") / L"y").native(), L"/tmp/x\\y") << "either separator is one";
}

TEST(Path, TurnsIntoUtf8AndBack) {
    const std::string text = "Zo\xC3\xAB \xF0\x9F\x98\x80";
    EXPECT_EQ(Path::from_text(text).text(), text);
    EXPECT_EQ(Path::from_text("\xFF").text(), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tessarine

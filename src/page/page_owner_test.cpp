/*
 * Tests the block that a session leaves beside its lock, from its bytes to what a later start
 * decides and sends. Most cases take the owner that one helper makes and change a single field, so
 * that a failed expectation points at that field. The tests work on values and strings alone: the
 * port and process numbers in them are never opened or looked up. The last test ties the pages'
 * own titles to the check that recognises their windows.
 */
#include "page/page_owner.h"

#include <gtest/gtest.h>

#include <string>

#include "assets/embedded.h"
#include "base/product.h"
#include "page/page_lock_name.h"
#include "page/page_text.h"
#include "page/window_title.h"

namespace tessarine {
namespace {

// Only the version and the file index vary from call to call. The kind is the uninstall's, so a
// test of the setup page sets it itself, and the key stays empty.
PageOwner owner(std::string version, std::uint64_t index) {
    return {.version = std::move(version),
            .program_volume = 7,
            .program_index = index,
            .process_id = 4242,
            .browser_process_id = 77,
            .port = 50123,
            .kind = PageKind::uninstall};
}

TEST(PageOwner, ReadsBackWhatWasWrittenAndRefusesWhatIsNotABlock) {
    // The index has eight different bytes, so that a lost or swapped one shows in the comparison.
    const PageOwner written = owner("1.10.2", 0x0123456789abcdefu);
    const std::string bytes = encode_page_owner(written);
    ASSERT_EQ(bytes.size(), kPageOwnerBytes);
    EXPECT_EQ(decode_page_owner(bytes), written);
    // The page's place, in a browser tab, travels with the page's kind.
    for (PageKind kind : {PageKind::setup, PageKind::uninstall}) {
        PageOwner in_tab = written;
        in_tab.kind = kind;
        in_tab.default_browser = true;
        EXPECT_EQ(decode_page_owner(encode_page_owner(in_tab)), in_tab);
    }
    // The key travels beside the port; a block of a build from before the key (its first 64
    // bytes, which such a build reads of a newer block too) has none.
    PageOwner keyed = written;
    // 24 characters, the length that make_session_key gives.
    keyed.key = "AbCdEfGhIjKlMnOpQrStUv-_";
    const std::string keyed_bytes = encode_page_owner(keyed);
    EXPECT_EQ(decode_page_owner(keyed_bytes), keyed);
    // The key starts at byte 64, just where an earlier build's block ends: its 24 characters and
    // the zero after them make 25 bytes.
    EXPECT_EQ(keyed_bytes.substr(64, 25), keyed.key + '\0');
    std::optional<PageOwner> earlier = decode_page_owner(keyed_bytes.substr(0, 64));
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->key, "");
    EXPECT_EQ(earlier->port, written.port);
    std::string unended_key = keyed_bytes;
    // Bytes 64 to 95 are the whole key field; with a letter in all 32 no zero is left to end the
    // text, which is why a key has at most 31 characters.
    for (std::size_t i = 64; i < unended_key.size(); ++i) unended_key[i] = 'k';
    EXPECT_FALSE(decode_page_owner(unended_key)) << "a key text without its end";
    EXPECT_EQ(page_owner_name(L"C:\\Users\\Ann\\AppData\\Local"),
              page_lock_name(L"C:\\Users\\Ann\\AppData\\Local") + L"-owner");

    EXPECT_FALSE(decode_page_owner(std::string(kPageOwnerBytes, '\0'))) << "nothing announced yet";
    // 95 bytes are neither size, so the block is refused, not read as an earlier one with part of
    // a key.
    EXPECT_FALSE(decode_page_owner(bytes.substr(0, kPageOwnerBytes - 1)));
    std::string unended = bytes;
    for (std::size_t i = 32; i < unended.size(); ++i) unended[i] = '9';
    EXPECT_FALSE(decode_page_owner(unended)) << "a version text without its end";
    // A version too long for the block is cut, never spilt over its end.
    PageOwner long_version = written;
    // Of 40 characters 31 come back, since the field's last byte is kept for the zero that
    // decode_page_owner needs to find.
    long_version.version = std::string(40, '1');
    auto cut = decode_page_owner(encode_page_owner(long_version));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->version, std::string(31, '1'));
}

TEST(PageOwner, VersionsCompareByTheirNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // The parts compare as numbers: 1.10.0 is above 1.9.2 because 10 is above 9, though as text it
    // would sort below. A missing part counts as 0, and so does one that is no number, as the x in
    // 1.x.3.
    const Case cases[] = {
        {"1.0.0", "1.0.0", 0}, {"1.0.0", "1.0.1", -1}, {"1.10.0", "1.9.2", 1},
        {"2.0", "1.99.99", 1}, {"1.0", "1.0.0", 0},    {"1.0.0.1", "1.0.0", 1},
        {"", "0.0", 0},        {"1.x.3", "1.0.3", 0},  {"0.9.9", "1.0.0", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compare_versions(c.a, c.b), c.order) << c.a << " against " << c.b;
        // Swapping the two sides must turn the sign round, and leave equal versions at 0.
        EXPECT_EQ(compare_versions(c.b, c.a), -c.order) << c.b << " against " << c.a;
    }
}

TEST(PageOwner, ANewerSetupOrAnotherFileTakesOverAndTheSameProgramGivesWay) {
    const PageOwner mine = owner("1.0.1", 5);
    EXPECT_EQ(answer_held_lock(mine, owner("1.0.1", 5)), HeldLockAnswer::give_way)
        << "the same program started again raises its page";
    EXPECT_EQ(answer_held_lock(mine, owner("1.0.1", 6)), HeldLockAnswer::take_over)
        << "the same version from another file";
    EXPECT_EQ(answer_held_lock(mine, owner("1.0.0", 5)), HeldLockAnswer::take_over);
    // The first part that differs decides: 0 is below 1, whatever the 12 at the end.
    EXPECT_EQ(answer_held_lock(mine, owner("0.9.12", 9)), HeldLockAnswer::take_over);
    // The version is weighed before the file: the index is the same 5 here, yet the newer holder
    // keeps its page.
    EXPECT_EQ(answer_held_lock(mine, owner("1.1.0", 5)), HeldLockAnswer::give_way)
        << "an older setup never closes a newer page";
    EXPECT_EQ(answer_held_lock(mine, std::nullopt), HeldLockAnswer::take_over)
        << "a build from before the block";
    // A file index identifies a file only within its volume, so index 5 on volume 8 is another
    // program than index 5 on volume 7.
    PageOwner other_volume = owner("1.0.1", 5);
    other_volume.program_volume = 8;
    EXPECT_EQ(answer_held_lock(mine, other_volume), HeldLockAnswer::take_over);
}

TEST(PageOwner, TheCloseRequestIsThePagesOwn) {
    PageOwner setup = owner("1.0.0", 1);
    setup.kind = PageKind::setup;
    EXPECT_EQ(page_close_request(setup),
              "POST /api/setup/close?explicit=1 HTTP/1.1\r\nHost: 127.0.0.1:50123\r\n"
              "Content-Length: 0\r\nConnection: close\r\n\r\n");
    // Without a key the header line is left out altogether, not sent empty.
    EXPECT_EQ(page_close_request(owner("1.0.0", 1)),
              "POST /api/uninstall/close HTTP/1.1\r\nHost: 127.0.0.1:50123\r\n"
              "Content-Length: 0\r\nConnection: close\r\n\r\n");
    PageOwner keyed = owner("1.0.0", 1);
    keyed.key = "k3y";
    EXPECT_EQ(page_close_request(keyed),
              "POST /api/uninstall/close HTTP/1.1\r\nHost: 127.0.0.1:50123\r\n"
              "X-Tessarine-Key: k3y\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

// A newer setup closes an older page's window by its title, which the page's own <title> gives,
// in whichever language the page speaks.
TEST(PageOwner, ThePagesTitlesAreTheOnesItClosesBy) {
    // 7 is the length of the opening tag; a page given to this must hold both title tags.
    auto title_of = [](const std::string& page) {
        const std::size_t start = page.find("<title>") + 7;
        return page.substr(start, page.find("</title>") - start);
    };
    EXPECT_EQ(title_of(localize_page(assets::setup_page(), assets::Language::english)),
              product::kSetupPageTitle.text());
    EXPECT_EQ(title_of(localize_page(assets::uninstall_page(), assets::Language::english)),
              product::kUninstallPageTitle.text());
    // The loop's index serves both as the Language value and as the place in language_tags, so the
    // two must keep the same order.
    for (std::size_t i = 0; i < assets::language_tags().size(); ++i) {
        const auto language = static_cast<assets::Language>(i);
        EXPECT_TRUE(is_page_title(title_of(localize_page(assets::setup_page(), language))))
            << assets::language_tags()[i];
        EXPECT_TRUE(is_page_title(title_of(localize_page(assets::uninstall_page(), language))))
            << assets::language_tags()[i];
    }
    // A title counts only as a whole: neither an editor's longer title nor the bare product name
    // may pass for a page.
    EXPECT_FALSE(is_page_title("Install Tessarine - Visual Studio Code"));
    EXPECT_FALSE(is_page_title("Tessarine"));
}

}  // namespace
}  // namespace tessarine

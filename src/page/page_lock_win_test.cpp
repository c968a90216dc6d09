// The one-page lock for real: the named mutex in this logon session's namespace.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/system.h"
#include "page/page_lock.h"

namespace tessarine {
namespace {

// A folder name of this test run's own, so that no other test program shares the lock.
std::wstring own_folder(std::wstring_view which) {
    return L"Z:\\page-lock-test-" + std::to_wstring(host::current_process_id()) + L"\\" +
           std::wstring(which);
}

TEST(PageLock, IsHeldUntilReleasedAndIsOnePerFolder) {
    const std::wstring ann = own_folder(L"Ann\\Local");
    std::optional<PageLock> first = PageLock::take(ann);
    ASSERT_TRUE(first);
    EXPECT_FALSE(PageLock::take(ann)) << "a second start finds the lock held";
    EXPECT_FALSE(PageLock::take(own_folder(L"ANN\\LOCAL\\")))
        << "the same folder written another way";

    std::optional<PageLock> other = PageLock::take(own_folder(L"Bob\\Local"));
    EXPECT_TRUE(other) << "another profile has a lock of its own";

    first->release();
    first->release();  // a second release does nothing
    std::optional<PageLock> again = PageLock::take(ann);
    EXPECT_TRUE(again) << "free once the first session let it go";
    std::optional<PageLock> moved = std::move(again);
    EXPECT_FALSE(PageLock::take(ann)) << "a moved lock is still held";
    moved.reset();
    EXPECT_TRUE(PageLock::take(ann)) << "and free once its owner is gone";
}

}  // namespace
}  // namespace tessarine

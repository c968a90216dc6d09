// The names of the per-user locks: the one-page lock, which the sessions' named mutex takes, and
// the install lock.
#pragma once

#include <string>
#include <string_view>

namespace tessarine {

// "Local\" (the logon session's namespace), the product's lock name and a hash of this user's
// LOCALAPPDATA in 16 hexadecimal digits, so that two users, or two test profiles of one user,
// never share a lock. The path is read by the Windows path parser, as Windows takes a folder name
// (either slash, no separators at its end), and taken without regard to ASCII letter case.
std::wstring page_lock_name(std::wstring_view localappdata);

// The install lock's name, made the same way: one install, upgrade or repair per user at a time.
std::wstring install_lock_name(std::wstring_view localappdata);

}  // namespace tessarine

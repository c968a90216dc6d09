// Counting the boards of a folder before and after its wipe, for the wipe's report.
#pragma once

#include <cstdint>
#include <string>

#include "base/path.h"
#include "host/files.h"
#include "uninstall/boards_wipe.h"
#include "uninstall/wipe_report.h"

namespace tessarine {

// The board files in a folder, at any depth, links not entered: those that the wipe of a shared
// folder removes (at the top and one level down, and in the pre-fresh-start archives) and those
// beyond its reach (deeper down, and in or under an entry at the top whose name begins with a
// full stop).
struct BoardTally {
    std::uint64_t within_reach = 0;
    std::uint64_t beyond = 0;
    [[nodiscard]] std::uint64_t total() const { return within_reach + beyond; }
};

// Zero for anything that is not a folder that can be listed.
[[nodiscard]] BoardTally tally_boards(const Path& folder, host::Files& files);

// The report of a wipe in `mode` from the tallies before and after it. A folder that goes whole
// keeps nothing on purpose, so what is left of it counts as not deleted.
[[nodiscard]] WipeReport wipe_report(WipeMode mode, const BoardTally& before,
                                     const BoardTally& after);

// "deleted 12 boards; kept 3 in deeper folders; 0 not deleted", for the step log.
[[nodiscard]] std::string wipe_report_text(const WipeReport& report);

}  // namespace tessarine

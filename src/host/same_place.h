// Whether two paths name one file or folder, known by what each is rather than by how it is
// spelt: another drive letter mapped onto a parent, a linked folder on the way, a \\?\ prefix or an
// 8.3 short name all lead to the same place.
#pragma once

#include "base/path.h"
#include "host/files.h"

namespace tessarine::host {

// Compares what `a` and `b` really are, every link on the way followed (Files::final_path), when
// both can be told; otherwise, when one of them is not there or the file system cannot tell, by
// the Windows path text rule without regard to case (base/windows_path.h).
[[nodiscard]] bool same_place(const Path& a, const Path& b, Files& files);

// Whether `inner` is `outer` or lies anywhere under it, by the same rule.
[[nodiscard]] bool place_within(const Path& inner, const Path& outer, Files& files);

}  // namespace tessarine::host

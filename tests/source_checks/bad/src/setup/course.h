// A course that reaches the system when its caller forgets an argument:
// check_sources.cmake (CHECK=system_defaults) must refuse it.
#pragma once

#include "host/files.h"

namespace tessarine {

void run_course(int step, host::Files& files = host::system_files());

}  // namespace tessarine

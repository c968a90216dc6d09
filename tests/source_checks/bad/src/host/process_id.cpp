// A product source that writes a number through the C library's formatter: check_sources.cmake
// (CHECK=formatter) must refuse it.
#include <string>

std::wstring process_id_text(unsigned long id) { return std::to_wstring(id); }

// System DLLs that only some courses need, loaded from the system folder when they are first
// needed rather than imported: an import would be resolved at every start, and a DLL that is not
// one of Windows' known DLLs (dwmapi.dll) would be looked for beside the program first.
#pragma once

#include "host/windows.h"

namespace tessarine::host {

inline HMODULE system_dll(const wchar_t* name) {
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// The export `name` of `dll` as a function pointer, null when the DLL or the export is missing.
template <typename Function>
Function function_of(HMODULE dll, const char* name) {
    if (dll == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

}  // namespace tessarine::host

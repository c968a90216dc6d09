#include "base/text.h"
#include "host/error.h"
#include "host/handles.h"
#include "host/windows.h"

namespace tessarine::host {

std::string Error::text() const {
    if (!words.empty()) return words;
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    LocalMemory owned(buffer);
    std::wstring_view message = n > 0 ? std::wstring_view(buffer, n) : std::wstring_view();
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
        message.remove_suffix(1);
    }
    return utf8_from_wide(message) + " (os error " + std::to_string(code) + ")";
}

Error last_error(std::string_view operation) { return Error{operation, GetLastError()}; }

}  // namespace tessarine::host

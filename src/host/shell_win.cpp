#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include "base/text.h"
#include "host/shell.h"
#include "host/system_dll.h"

namespace tessarine::host {
namespace {

HMODULE shell32() {
    static const HMODULE dll = system_dll(L"shell32.dll");
    return dll;
}

// ShellExecuteExW may hand the address to a handler that the shell activates through COM, so the
// calling thread is in an apartment for the call. ole32 is loaded for it like shell32.
class ComApartment {
public:
    ComApartment() {
        HMODULE ole32 = system_dll(L"ole32.dll");
        auto initialize = function_of<HRESULT(WINAPI*)(LPVOID, DWORD)>(ole32, "CoInitializeEx");
        uninitialize_ = function_of<void(WINAPI*)()>(ole32, "CoUninitialize");
        entered_ =
            initialize != nullptr &&
            SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    }
    ~ComApartment() {
        if (entered_ && uninitialize_ != nullptr) uninitialize_();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    void(WINAPI* uninitialize_)() = nullptr;
    bool entered_ = false;
};

}  // namespace

Result<> open_in_default_browser(std::string_view url) {
    auto execute = function_of<BOOL(WINAPI*)(SHELLEXECUTEINFOW*)>(shell32(), "ShellExecuteExW");
    if (execute == nullptr) return std::unexpected(last_error("ShellExecuteExW"));
    ComApartment apartment;
    std::wstring address = wide_from_utf8(url);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NOASYNC: the call is over when it returns, since this thread pumps no messages afterwards.
    // FLAG_NO_UI: a browser that cannot be started is not reported in a dialog.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = address.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!execute(&info)) return std::unexpected(last_error("ShellExecuteExW"));
    return {};
}

void announce_association_change() {
    auto notify =
        function_of<void(WINAPI*)(LONG, UINT, LPCVOID, LPCVOID)>(shell32(), "SHChangeNotify");
    if (notify != nullptr) notify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

}  // namespace tessarine::host

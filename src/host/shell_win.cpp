#include <objbase.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <array>

#include "base/text.h"
#include "host/grow.h"
#include "host/handles.h"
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

    // CoCreateInstance, from the ole32 that the apartment was entered with.
    HRESULT create(REFCLSID type, REFIID wanted, void** object) const {
        auto create_instance =
            function_of<HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*)>(
                system_dll(L"ole32.dll"), "CoCreateInstance");
        if (create_instance == nullptr) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
        return create_instance(type, nullptr, CLSCTX_INPROC_SERVER, wanted, object);
    }

private:
    void(WINAPI* uninitialize_)() = nullptr;
    bool entered_ = false;
};

// The shell link's class, {00021401-0000-0000-C000-000000000046}, spelt here rather than taken
// from a library.
constexpr CLSID kShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// An interface pointer that is released when it goes.
template <typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (object_ != nullptr) object_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    Interface* operator->() const { return object_; }
    void** out() { return reinterpret_cast<void**>(&object_); }

private:
    Interface* object_ = nullptr;
};

// The common item dialog's open form, {DC1C5A9C-E88A-4DDE-A5A1-60F82A20AEF7}.
constexpr CLSID kFileOpenDialog = {
    0xDC1C5A9C, 0xE88A, 0x4DDE, {0xA5, 0xA1, 0x60, 0xF8, 0x2A, 0x20, 0xAE, 0xF7}};

Error com_error(std::string_view operation, HRESULT result) {
    return Error{operation, static_cast<std::uint32_t>(result)};
}

// A shell link object with its file interface, in the calling thread's apartment.
struct Link {
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
};

Result<> make_link(const ComApartment& apartment, Link& out) {
    if (HRESULT result = apartment.create(kShellLink, __uuidof(IShellLinkW), out.link.out());
        FAILED(result)) {
        return std::unexpected(com_error("CoCreateInstance", result));
    }
    if (HRESULT result = out.link->QueryInterface(__uuidof(IPersistFile), out.file.out());
        FAILED(result)) {
        return std::unexpected(com_error("QueryInterface", result));
    }
    return {};
}

// One text of the link through its getter, grown until it fits.
template <typename Get>
Result<std::wstring> link_text(std::string_view operation, Get get) {
    // A text that reaches the buffer's end may have been cut.
    return grow_until_fits(
        1024, 32768 * 4, com_error(operation, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER)),
        [&](std::wstring& text) {
            if (HRESULT result = get(text.data(), static_cast<int>(text.size())); FAILED(result)) {
                return Fill::failed(com_error(operation, result));
            }
            const std::size_t length = wcsnlen(text.c_str(), text.size());
            if (length + 1 < text.size()) return Fill::fits(length);
            return Fill::too_small(text.size() * 4);
        });
}

// The link's target: the path of its item id list, which holds the names as they are; else its
// path text, which Wine keeps only in the ANSI code page.
Result<std::wstring> link_target(const Link& link) {
    using PathFromList = BOOL(WINAPI*)(PCIDLIST_ABSOLUTE, PWSTR, DWORD, GPFIDL_FLAGS);
    static const auto path_from_list =
        function_of<PathFromList>(shell32(), "SHGetPathFromIDListEx");
    PIDLIST_ABSOLUTE list = nullptr;
    if (path_from_list != nullptr && SUCCEEDED(link.link->GetIDList(&list)) && list != nullptr) {
        const CoTaskMemory owned(list);
        std::wstring path(32768, L'\0');
        const BOOL found =
            path_from_list(list, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
        if (found) {
            path.resize(wcsnlen(path.c_str(), path.size()));
            if (!path.empty()) return path;
        }
    }
    return link_text("IShellLinkW::GetPath", [&](wchar_t* text, int size) {
        return link.link->GetPath(text, size, nullptr, SLGP_RAWPATH);
    });
}

}  // namespace

Result<ShortcutFacts> read_shortcut(const std::wstring& path) {
    ComApartment apartment;
    Link link;
    if (Result<> made = make_link(apartment, link); !made) return std::unexpected(made.error());
    if (HRESULT result = link.file->Load(path.c_str(), STGM_READ); FAILED(result)) {
        return std::unexpected(com_error("IPersistFile::Load", result));
    }
    ShortcutFacts facts;
    Result<std::wstring> target = link_target(link);
    Result<std::wstring> arguments =
        link_text("IShellLinkW::GetArguments",
                  [&](wchar_t* text, int size) { return link.link->GetArguments(text, size); });
    Result<std::wstring> icon =
        link_text("IShellLinkW::GetIconLocation", [&](wchar_t* text, int size) {
            return link.link->GetIconLocation(text, size, &facts.icon_index);
        });
    Result<std::wstring> folder = link_text(
        "IShellLinkW::GetWorkingDirectory",
        [&](wchar_t* text, int size) { return link.link->GetWorkingDirectory(text, size); });
    for (const Result<std::wstring>* part : {&target, &arguments, &icon, &folder}) {
        if (!*part) return std::unexpected(part->error());
    }
    facts.target = *target;
    facts.arguments = *arguments;
    facts.icon = *icon;
    facts.working_folder = *folder;
    return facts;
}

Result<> write_shortcut(const std::wstring& path, const ShortcutFacts& facts) {
    ComApartment apartment;
    Link link;
    if (Result<> made = make_link(apartment, link); !made) return std::unexpected(made.error());
    const std::array<std::pair<std::string_view, HRESULT>, 4> steps{{
        {"IShellLinkW::SetPath", link.link->SetPath(facts.target.c_str())},
        {"IShellLinkW::SetArguments", link.link->SetArguments(facts.arguments.c_str())},
        {"IShellLinkW::SetIconLocation",
         link.link->SetIconLocation(facts.icon.c_str(), facts.icon_index)},
        {"IShellLinkW::SetWorkingDirectory",
         link.link->SetWorkingDirectory(facts.working_folder.c_str())},
    }};
    for (auto [operation, result] : steps) {
        if (FAILED(result)) return std::unexpected(com_error(operation, result));
    }
    if (HRESULT result = link.file->Save(path.c_str(), TRUE); FAILED(result)) {
        return std::unexpected(com_error("IPersistFile::Save", result));
    }
    return {};
}

Result<std::optional<std::wstring>> show_folder_dialog(std::wstring_view title, void* owner) {
    ComApartment apartment;
    ComPtr<IFileOpenDialog> dialog;
    if (HRESULT result = apartment.create(kFileOpenDialog, __uuidof(IFileOpenDialog), dialog.out());
        FAILED(result)) {
        return std::unexpected(com_error("CoCreateInstance", result));
    }
    FILEOPENDIALOGOPTIONS options = 0;
    if (HRESULT result = dialog->GetOptions(&options); FAILED(result)) {
        return std::unexpected(com_error("IFileDialog::GetOptions", result));
    }
    const std::wstring title_text(title);
    const std::array<std::pair<std::string_view, HRESULT>, 2> steps{{
        {"IFileDialog::SetOptions",
         dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST)},
        {"IFileDialog::SetTitle", dialog->SetTitle(title_text.c_str())},
    }};
    for (auto [operation, result] : steps) {
        if (FAILED(result)) return std::unexpected(com_error(operation, result));
    }
    if (HRESULT result = dialog->Show(static_cast<HWND>(owner)); FAILED(result)) {
        if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::optional<std::wstring>();
        return std::unexpected(com_error("IModalWindow::Show", result));
    }
    ComPtr<IShellItem> item;
    if (HRESULT result = dialog->GetResult(reinterpret_cast<IShellItem**>(item.out()));
        FAILED(result)) {
        return std::unexpected(com_error("IFileDialog::GetResult", result));
    }
    PWSTR path = nullptr;
    if (HRESULT result = item->GetDisplayName(SIGDN_FILESYSPATH, &path); FAILED(result)) {
        return std::unexpected(com_error("IShellItem::GetDisplayName", result));
    }
    const CoTaskMemory owned(path);
    return std::optional<std::wstring>(std::wstring(path));
}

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

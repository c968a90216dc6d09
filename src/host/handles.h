// Owners for every kind of Windows handle the program holds. Each kind knows its own invalid value,
// because Win32 has two: most kernel calls give a null handle on failure, CreateFileW and the
// find calls give INVALID_HANDLE_VALUE. Move-only; closing keeps the caller's last-error value, so
// a handle going out of scope between a failing call and last_error() changes nothing.
#pragma once

#include <winsock2.h>

#include <utility>

#include "host/system_dll.h"
#include "host/windows.h"

namespace tessarine::host {

template <typename Traits>
class Owned {
public:
    using Value = typename Traits::Value;

    Owned() = default;
    explicit Owned(Value value) : value_(value) {}
    ~Owned() { reset(); }
    Owned(Owned&& other) noexcept : value_(std::exchange(other.value_, Traits::invalid())) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) {
            reset();
            value_ = std::exchange(other.value_, Traits::invalid());
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    [[nodiscard]] Value get() const { return value_; }
    [[nodiscard]] bool valid() const { return value_ != Traits::invalid(); }
    explicit operator bool() const { return valid(); }
    // For calls that fill in a handle: the owner must be empty.
    [[nodiscard]] Value* out() { return &value_; }
    // Gives up ownership without closing.
    [[nodiscard]] Value release() { return std::exchange(value_, Traits::invalid()); }
    void reset() {
        if (valid()) {
            DWORD saved = GetLastError();
            Traits::close(value_);
            SetLastError(saved);
        }
        value_ = Traits::invalid();
    }

private:
    Value value_ = Traits::invalid();
};

struct KernelHandleTraits {  // processes, threads, pipes, mutexes: null when invalid
    using Value = HANDLE;
    static Value invalid() { return nullptr; }
    static void close(Value value) { CloseHandle(value); }
};

struct FileHandleTraits {  // CreateFileW: INVALID_HANDLE_VALUE when invalid
    using Value = HANDLE;
    static Value invalid() { return INVALID_HANDLE_VALUE; }
    static void close(Value value) { CloseHandle(value); }
};

struct FindHandleTraits {  // FindFirstFileExW
    using Value = HANDLE;
    static Value invalid() { return INVALID_HANDLE_VALUE; }
    static void close(Value value) { FindClose(value); }
};

struct SocketTraits {
    using Value = SOCKET;
    static Value invalid() { return INVALID_SOCKET; }
    static void close(Value value) { closesocket(value); }
};

struct ModuleTraits {  // LoadLibraryExW
    using Value = HMODULE;
    static Value invalid() { return nullptr; }
    static void close(Value value) { FreeLibrary(value); }
};

struct LocalMemoryTraits {  // buffers that FormatMessageW allocates
    using Value = void*;
    static Value invalid() { return nullptr; }
    static void close(Value value) { LocalFree(value); }
};

struct AttributeListTraits {  // InitializeProcThreadAttributeList, in a buffer of the caller's
    using Value = LPPROC_THREAD_ATTRIBUTE_LIST;
    static Value invalid() { return nullptr; }
    static void close(Value value) { DeleteProcThreadAttributeList(value); }
};

struct EnvironmentStringsTraits {  // GetEnvironmentStringsW
    using Value = wchar_t*;
    static Value invalid() { return nullptr; }
    static void close(Value value) { FreeEnvironmentStringsW(value); }
};

// The DLLs below are loaded from the system folder when first needed (host/system_dll.h).
struct RegistryKeyTraits {  // RegOpenKeyExW, RegCreateKeyExW: advapi32's RegCloseKey
    using Value = HKEY;
    static Value invalid() { return nullptr; }
    static void close(Value value) {
        using CloseKey = LSTATUS(WINAPI*)(HKEY);
        static const auto close_key =
            function_of<CloseKey>(system_dll(L"advapi32.dll"), "RegCloseKey");
        if (close_key != nullptr) close_key(value);
    }
};

struct CoTaskMemoryTraits {  // what the shell allocates for its caller: ole32's CoTaskMemFree
    using Value = void*;
    static Value invalid() { return nullptr; }
    static void close(Value value) {
        using FreeMemory = void(WINAPI*)(LPVOID);
        static const auto free_memory =
            function_of<FreeMemory>(system_dll(L"ole32.dll"), "CoTaskMemFree");
        if (free_memory != nullptr) free_memory(value);
    }
};

struct MappedViewTraits {  // MapViewOfFile
    using Value = void*;
    static Value invalid() { return nullptr; }
    static void close(Value value) { UnmapViewOfFile(value); }
};

using KernelHandle = Owned<KernelHandleTraits>;
using FileHandle = Owned<FileHandleTraits>;
using FindHandle = Owned<FindHandleTraits>;
using Socket = Owned<SocketTraits>;
using Module = Owned<ModuleTraits>;
using LocalMemory = Owned<LocalMemoryTraits>;
using AttributeList = Owned<AttributeListTraits>;
using EnvironmentStrings = Owned<EnvironmentStringsTraits>;
using RegistryKey = Owned<RegistryKeyTraits>;
using CoTaskMemory = Owned<CoTaskMemoryTraits>;
using MappedView = Owned<MappedViewTraits>;

}  // namespace tessarine::host

#include "host/random.h"
#include "host/system_dll.h"
#include "host/windows.h"

namespace tessarine::host {
namespace {

using BCryptGenRandomFn = LONG(WINAPI*)(void*, PUCHAR, ULONG, ULONG);
using RtlGenRandomFn = BOOLEAN(WINAPI*)(PVOID, ULONG);
constexpr ULONG kSystemPreferredRng = 0x00000002;  // BCRYPT_USE_SYSTEM_PREFERRED_RNG

}  // namespace

Result<> random_bytes(std::span<std::uint8_t> into) {
    const auto size = static_cast<ULONG>(into.size());
    if (auto generate =
            function_of<BCryptGenRandomFn>(system_dll(L"bcrypt.dll"), "BCryptGenRandom")) {
        const LONG status = generate(nullptr, into.data(), size, kSystemPreferredRng);
        if (status >= 0) return {};
    }
    // RtlGenRandom is exported by its other name.
    if (auto generate =
            function_of<RtlGenRandomFn>(system_dll(L"advapi32.dll"), "SystemFunction036")) {
        if (generate(into.data(), size)) return {};
    }
    return std::unexpected(
        Error{"BCryptGenRandom", static_cast<std::uint32_t>(ERROR_NOT_SUPPORTED)});
}

}  // namespace tessarine::host

// What Windows loads for every start of the program: the DLLs of its import table. The shell, the
// window manager, COM and the DWM are loaded from the system folder only by the courses that need
// them, so they must not appear here.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "host/windows.h"
#include "support/harness.h"

namespace tessarine::test {
namespace {

// The DLL names in the import table of a 64-bit PE image, in lower case; nothing when the bytes
// are not such an image.
std::optional<std::vector<std::string>> imported_dlls(const std::string& image) {
    auto at = [&](std::size_t offset, std::size_t size) -> const char* {
        return offset <= image.size() && size <= image.size() - offset ? image.data() + offset
                                                                       : nullptr;
    };
    IMAGE_DOS_HEADER dos;
    if (!at(0, sizeof dos)) return std::nullopt;
    std::memcpy(&dos, image.data(), sizeof dos);
    IMAGE_NT_HEADERS64 nt;
    const char* nt_bytes = at(static_cast<std::size_t>(dos.e_lfanew), sizeof nt);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || !nt_bytes) return std::nullopt;
    std::memcpy(&nt, nt_bytes, sizeof nt);
    if (nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        return std::nullopt;
    }
    const std::size_t sections_at = static_cast<std::size_t>(dos.e_lfanew) +
                                    offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                                    nt.FileHeader.SizeOfOptionalHeader;
    // A virtual address as an offset in the file, through the section that holds it.
    auto file_offset = [&](DWORD rva) -> std::optional<std::size_t> {
        for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER section;
            const char* bytes = at(sections_at + i * sizeof section, sizeof section);
            if (!bytes) return std::nullopt;
            std::memcpy(&section, bytes, sizeof section);
            if (rva >= section.VirtualAddress &&
                rva < section.VirtualAddress + section.SizeOfRawData) {
                return rva - section.VirtualAddress + section.PointerToRawData;
            }
        }
        return std::nullopt;
    };
    std::vector<std::string> names;
    const IMAGE_DATA_DIRECTORY& directory =
        nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto descriptors = file_offset(directory.VirtualAddress);
    if (!descriptors) return std::nullopt;
    for (std::size_t offset = *descriptors;; offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        IMAGE_IMPORT_DESCRIPTOR descriptor;
        const char* bytes = at(offset, sizeof descriptor);
        if (!bytes) return std::nullopt;
        std::memcpy(&descriptor, bytes, sizeof descriptor);
        if (descriptor.Name == 0) break;
        auto name_at = file_offset(descriptor.Name);
        if (!name_at || !at(*name_at, 1)) return std::nullopt;
        std::string name(image.data() + *name_at,
                         strnlen(image.data() + *name_at, image.size() - *name_at));
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
        names.push_back(name);
    }
    std::ranges::sort(names);
    return names;
}

TEST(Imports, OnlyTheKernelTheRuntimeAndTheSockets) {
    auto image = read_file(tessarine_exe());
    ASSERT_TRUE(image);
    auto names = imported_dlls(*image);
    ASSERT_TRUE(names) << "not a 64-bit PE image";
    EXPECT_THAT(*names, testing::ElementsAre("kernel32.dll", "msvcrt.dll", "ws2_32.dll"));
}

}  // namespace
}  // namespace tessarine::test

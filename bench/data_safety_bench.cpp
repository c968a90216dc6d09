// data_safety_bench: the wipe of a boards folder and the fresh start's archiving over a large
// boards folder, measured under Wine against bare loops over the same entries in the same run.
//
// The boards folder holds 1,000 folders with 100 boards each (100,000 boards) and, in every other
// folder, 20 files of the user's (10,000 other files). Each figure is the median of a few rounds,
// each round on a freshly made tree, the orders alternating:
//
// 1. The wipe of a shared folder (wipe_boards_folder: the boards go, the user's files stay, the
//    folders left empty go) against a bare loop that deletes the same boards with DeleteFileW and
//    tries RemoveDirectoryW on each folder.
// 2. The wipe of the product's own folder (named Tessarine, taken whole) against a bare recursive
//    delete of the same tree with FindFirstFileExW, DeleteFileW and RemoveDirectoryW.
// 3. The fresh start's archiving (archive_boards_for_fresh_start) against a bare loop that makes
//    the same backup folders and moves the same boards with MoveFileExW.
//
// The goal for each is at most 1.3 times its bare loop. The program's own heap is counted by a
// replaced operator new: the peak it grows to during each operation is printed for the full tree
// and for one a tenth of its size, to show that it does not grow with the number of entries.
//
// Run through the build's Wine wrapper (cmake --build BUILD --target run_data_safety_bench).
// Prints one line per figure; exits with 2 when a measurement could not be taken.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "host/windows.h"
#include "listing.h"
#include "measure.h"
#include "setup/fresh_start.h"
#include "storage/board_scan.h"
#include "support/fs_path.h"
#include "uninstall/boards_wipe.h"

namespace {

// The heap this program holds, and the most it held since the last reset.
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void* allocate(std::size_t size) {
    // The size goes in front of the block, so that the release knows it.
    auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (block == nullptr) throw std::bad_alloc();
    *block = size;
    std::size_t live = g_live.fetch_add(size) + size;
    std::size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void release(void* pointer) {
    if (pointer == nullptr) return;
    auto* block =
        reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
    g_live.fetch_sub(*block);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }

namespace tessarine::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 1000;
constexpr int kBoardsPerFolder = 100;
constexpr int kOthersPerFolder = 20;  // in every other folder
constexpr int kRounds = 3;            // at full size; the tree a tenth of the size is done once

bool fail(const std::string& why) {
    std::fprintf(stderr, "data_safety_bench: %s\n", why.c_str());
    return false;
}

void make_file(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

struct TreeShape {
    int folders = kFolders;
    std::size_t boards() const { return std::size_t(folders) * kBoardsPerFolder; }
    std::size_t others() const { return std::size_t(folders / 2) * kOthersPerFolder; }
};

void make_tree(const fs::path& root, TreeShape shape) {
    CreateDirectoryW(root.c_str(), nullptr);
    wchar_t name[64];
    for (int f = 0; f < shape.folders; ++f) {
        std::swprintf(name, 64, L"\\folder %04d", f);
        const std::wstring folder = root.native() + name;
        CreateDirectoryW(folder.c_str(), nullptr);
        for (int i = 0; i < kBoardsPerFolder; ++i) {
            std::swprintf(name, 64, L"\\board %03d.tessarine", i);
            make_file(folder + name);
        }
        if (f % 2 != 0) continue;
        for (int i = 0; i < kOthersPerFolder; ++i) {
            std::swprintf(name, 64, L"\\image %02d.png", i);
            make_file(folder + name);
        }
    }
}

bool is_board(std::wstring_view name) { return name.ends_with(L".tessarine"); }

// The same boards as the wipe of a shared folder, deleted with no rule but the name's ending.
void bare_delete_boards(const fs::path& root) {
    list_folder(root.native(), [&](std::wstring_view name, DWORD attributes) {
        const std::wstring path = root.native() + L"\\" + std::wstring(name);
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            if (is_board(name)) DeleteFileW(path.c_str());
            return;
        }
        list_folder(path, [&](std::wstring_view child, DWORD child_attributes) {
            if (!(child_attributes & FILE_ATTRIBUTE_DIRECTORY) && is_board(child)) {
                DeleteFileW((path + L"\\" + std::wstring(child)).c_str());
            }
        });
        RemoveDirectoryW(path.c_str());
    });
}

// Everything, depth first.
void bare_delete_all(const std::wstring& folder) {
    list_folder(folder, [&](std::wstring_view name, DWORD attributes) {
        const std::wstring path = folder + L"\\" + std::wstring(name);
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            bare_delete_all(path);
        } else {
            DeleteFileW(path.c_str());
        }
    });
    RemoveDirectoryW(folder.c_str());
}

// The same backup folders and moves as the fresh start's archiving.
void bare_rename_boards(const fs::path& root) {
    const std::wstring backups = root.native() + L"\\.backups";
    const std::wstring backup = backups + L"\\pre-fresh-start-1";
    CreateDirectoryW(backups.c_str(), nullptr);
    CreateDirectoryW(backup.c_str(), nullptr);
    list_folder(root.native(), [&](std::wstring_view name, DWORD attributes) {
        if (name.starts_with(L".")) return;
        const std::wstring from = root.native() + L"\\" + std::wstring(name);
        const std::wstring to = backup + L"\\" + std::wstring(name);
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            if (is_board(name)) MoveFileExW(from.c_str(), to.c_str(), 0);
            return;
        }
        bool made = false;
        list_folder(from, [&](std::wstring_view child, DWORD child_attributes) {
            if ((child_attributes & FILE_ATTRIBUTE_DIRECTORY) || !is_board(child)) return;
            if (!made) made = CreateDirectoryW(to.c_str(), nullptr);
            const std::wstring file = L"\\" + std::wstring(child);
            MoveFileExW((from + file).c_str(), (to + file).c_str(), 0);
        });
    });
}

std::size_t count_files(const fs::path& folder) {
    std::size_t files = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (std::error_code e; it->is_regular_file(e)) ++files;
    }
    return files;
}

struct Run {
    double ms = 0;
    std::size_t peak_heap = 0;  // bytes above what was live before
};

Run measure(const std::function<void()>& work) {
    const std::size_t before = g_live.load();
    g_peak.store(before);
    const auto start = Clock::now();
    work();
    return {milliseconds(Clock::now() - start), g_peak.load() - before};
}

struct Pair {
    std::vector<double> ours, bare;
    std::size_t peak_heap = 0;
};

// One operation against its bare loop, each round on fresh trees; `check` looks at the outcome.
bool compare(const fs::path& scratch, const wchar_t* folder_name, TreeShape shape, int rounds,
             Pair& pair, const std::function<void(const fs::path&)>& ours,
             const std::function<void(const fs::path&)>& bare,
             const std::function<bool(const fs::path&)>& check) {
    for (int round = 0; round < rounds; ++round) {
        const fs::path a = scratch / (L"a" + std::to_wstring(round)) / folder_name;
        const fs::path b = scratch / (L"b" + std::to_wstring(round)) / folder_name;
        CreateDirectoryW(a.parent_path().c_str(), nullptr);
        CreateDirectoryW(b.parent_path().c_str(), nullptr);
        make_tree(a, shape);
        make_tree(b, shape);
        auto run_ours = [&] {
            Run run = measure([&] { ours(a); });
            pair.ours.push_back(run.ms);
            pair.peak_heap = std::max(pair.peak_heap, run.peak_heap);
        };
        auto run_bare = [&] { pair.bare.push_back(measure([&] { bare(b); }).ms); };
        if (round % 2) {
            run_ours(), run_bare();
        } else {
            run_bare(), run_ours();
        }
        if (!check(a) || !check(b)) return fail("an operation left the wrong files");
        bare_delete_all(a.parent_path().native());
        bare_delete_all(b.parent_path().native());
    }
    return true;
}

bool run_all(const fs::path& scratch, TreeShape shape, int rounds, bool print_times) {
    const fs::path home = scratch / L"home";
    const std::vector<Path> none;
    const ProtectedFolders protected_folders(test::to_path(home), none);
    auto shared_wipe = [&](const fs::path& root) {
        wipe_boards_folder(test::to_path(root), protected_folders, none, host::system_files());
    };
    auto wiped_shared = [&](const fs::path& root) { return count_files(root) == shape.others(); };
    auto gone = [&](const fs::path& root) { return !fs::exists(root); };
    auto archived = [&](const fs::path& root) {
        std::size_t backup = count_files(root / L".backups");
        return backup == shape.boards() && count_files(root) == shape.boards() + shape.others();
    };

    Pair wipe, whole, archive;
    bool ok =
        compare(scratch, L"Shared", shape, rounds, wipe, shared_wipe, bare_delete_boards,
                wiped_shared) &&
        compare(
            scratch, L"Tessarine", shape, rounds, whole, shared_wipe,
            [](const fs::path& root) { bare_delete_all(root.native()); }, gone) &&
        compare(
            scratch, L"Boards", shape, rounds, archive,
            [](const fs::path& root) {
                (void)archive_boards_for_fresh_start(test::to_path(root), 1, host::system_files());
            },
            bare_rename_boards, archived);
    if (!ok) return false;

    std::printf(
        "tree: %zu boards in %d folders and %zu other files: peak heap growth of the "
        "shared wipe %zu bytes, of the whole wipe %zu bytes, of the archiving %zu bytes\n",
        shape.boards(), shape.folders, shape.others(), wipe.peak_heap, whole.peak_heap,
        archive.peak_heap);
    if (!print_times) return true;
    struct Line {
        const char* what;
        const char* bare;
        const Pair& pair;
    };
    for (const Line& line :
         {Line{"wipe of a shared folder", "bare delete of the boards", wipe},
          Line{"wipe of the product's own folder", "bare recursive delete", whole},
          Line{"fresh start archiving", "bare rename loop", archive}}) {
        const double ours = median(line.pair.ours), bare = median(line.pair.bare);
        std::printf(
            "%s: median %.0f ms over %d rounds; %s: median %.0f ms; ratio %.2fx (goal <= "
            "1.3x: %s)\n",
            line.what, ours, rounds, line.bare, bare, ours / bare,
            ours / bare <= 1.3 ? "met" : "missed");
    }
    return true;
}

}  // namespace
}  // namespace tessarine::bench

int wmain() {
    using namespace tessarine::bench;
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    const fs::path scratch =
        fs::path(temp) / (L"data-safety-bench-" + std::to_wstring(GetCurrentProcessId()));
    CreateDirectoryW(scratch.c_str(), nullptr);
    bool ok = run_all(scratch, {kFolders / 10}, 1, false);
    std::fflush(stdout);
    ok = ok && run_all(scratch, {kFolders}, kRounds, true);
    bare_delete_all(scratch.native());
    return ok ? 0 : 2;
}

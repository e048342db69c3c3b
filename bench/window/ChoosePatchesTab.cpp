// Choosing the "Patches" tab reads the master list, every library file and the header
// and description of every package they list, then fills the patch list with the first
// library. Compared with opening each package and reading its first 4 KiB. Ten libraries
// of 1,000 packages measure mostly the reading; one library of 10,000 puts every package
// in the patch list too.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/MainWindow.h"
#include "bench/ScratchFolder.h"
#include "bench/Timing.h"
#include "bench/window/Cases.h"
#include "platform/dialogs/ScriptedDialogService.h"
#include "platform/files/FolderItem.h"
#include "platform/ui/Listbox.h"

namespace {

// Each record takes 12 bytes, so 300 of them and the 80-byte header come to 3,680 bytes, which
// leaves 416 of a 4 KiB block for the description and its closing zero byte.
constexpr int kRecordsPerPackage = 300;  // with the header and description, under 4 KiB
// The median load may take up to twice the median plain read; a ratio of exactly 2.0 still passes.
constexpr double kRatioBound = 2.0;

struct Layout {
    int libraries;
    int packagesPerLibrary;
    const char* name;
};

constexpr Layout kLayouts[] = {
    {10, 1000, "choose Patches tab, 10 libraries x 1,000 packages"},
    {1, 10000, "choose Patches tab, 1 library x 10,000 packages"},
};

// Replaces any file already there. A failure is thrown, so that choose_patches_tab reports the
// layout as missed instead of timing incomplete inputs.
void write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

// Appends the value lowest byte first whatever the machine's own byte order: 4096 becomes 00 10 00
// 00 and -1 becomes FF FF FF FF.
void append_word(std::string& bytes, std::int32_t value) {
    auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>((u >> shift) & 0xFF));
    }
}

// A "Patch" package for `map`: the header, its change records, then the description.
std::string package(const std::string& map, const std::string& description) {
    std::string name(32, '\0');
    // Overwrites the leading zeros, so the field stays 32 bytes for a name of up to 32; a longer
    // one would lengthen it and shift everything behind it.
    name.replace(0, map.size(), map);
    const std::int32_t main_size = kRecordsPerPackage * 12;
    std::string bytes = "head" + name;
    // The records start at byte 80: 4 for "head", 32 for the name, 40 for these ten words and 4
    // for "foot". The last word is where the description starts, 80 + 3600 = 3680. Both change if
    // a field is added or the record count does.
    for (std::int32_t field : {0, 80, main_size, -1, 0, -1, 0, -1, 0, 80 + main_size}) {
        append_word(bytes, field);
    }
    bytes += "foot";
    // Offset, new value, old value, in the order of a change record: record 2 holds 4128, 2 and
    // -2. Offsets ascend in steps of 16, so no two records overlap.
    for (std::int32_t record = 0; record < kRecordsPerPackage; ++record) {
        append_word(bytes, 4096 + record * 16);
        append_word(bytes, record);
        append_word(bytes, -record);
    }
    return bytes + description + '\0';
}

// The library number keeps names apart, since the packages of all libraries lie in the same
// folder.
std::string package_name(int library, int index) {
    return "patch " + std::to_string(library) + "-" + std::to_string(index) + ".qv";
}

// The master list, the libraries each with its own maps folder, and their packages.
std::vector<std::filesystem::path> make_inputs(const std::filesystem::path& application,
                                               const Layout& layout) {
    const std::filesystem::path folder = application / "Data" / "Library";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(application / "Data" / "Backups");
    std::vector<std::filesystem::path> packages;
    std::string index = "<?xml version=\"1.0\"?>\n<list>\n";
    for (int library = 1; library <= layout.libraries; ++library) {
        const std::filesystem::path maps = application / ("maps " + std::to_string(library));
        std::filesystem::create_directories(maps);
        std::string text = "<library>\n<target address=\"" + maps.string() + "\" />\n";
        for (int i = 0; i < layout.packagesPerLibrary; ++i) {
            const std::string name = package_name(library, i);
            // One package in ten is marked applied, 100 of a library's 1,000.
            text += "<patch file=\"" + name + "\" applied=\"" + (i % 10 == 0 ? "true" : "false") +
                    "\" />\n";
            packages.push_back(folder / name);
            write(packages.back(),
                  package("map" + std::to_string(i % 40),
                          "Patch " + std::to_string(i) + " of library " + std::to_string(library) +
                              ": new weapon tags, retextured bases and a faster warthog."));
        }
        const std::string file = "Library " + std::to_string(library) + ".lib";
        write(folder / file, text + "</library>\n");
        index += "  <library file=\"" + file + "\"/>\n";
    }
    write(folder / "index.xml", index + "</list>\n");
    return packages;
}

// The reference work. Each package is shorter than the block, so one read can take in the whole
// file; an empty file counts as a failure.
void read_first_blocks(const std::vector<std::filesystem::path>& packages) {
    std::vector<char> block(4096);
    for (const std::filesystem::path& file : packages) {
        const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0 || ::read(descriptor, block.data(), block.size()) <= 0) {
            throw std::runtime_error("cannot read " + file.string());
        }
        ::close(descriptor);
    }
}

// Times one layout; returns whether it kept its bound.
bool choose_patches_tab(int runs, const Layout& layout) {
    try {
        ScratchFolder application("quarvelt-window-bench");
        const std::vector<std::filesystem::path> packages = make_inputs(application.path(), layout);
        // Set before the app and the window are constructed and before the first load, so that
        // they work on the generated library.
        platform::SetApplicationFolder(platform::FolderItem(application.path()));
        platform::ScriptedDialogService dialogs;
        quarvelt::App app;
        quarvelt::main window;

        std::vector<double> ours, reference;
        read_first_blocks(packages);  // both start from files in the page cache
        // An untimed first load keeps one-time costs out of the measurements.
        window.load_libraries();
        // The two sides alternate, so that a slow spell of the machine falls on both. At least one
        // run is needed, as the median of no values is undefined.
        for (int run = 0; run < runs; ++run) {
            reference.push_back(bench_timing::seconds([&] { read_first_blocks(packages); }));
            ours.push_back(bench_timing::seconds([&] { window.load_libraries(); }));
        }
        // A load that stopped early or raised a dialog would look fast, so the result counts too:
        // for the first layout, 10 libraries and 1,000 rows.
        const bool whole = window.libraries.size() == static_cast<std::size_t>(layout.libraries) &&
                           window.patch_list->ListCount() == layout.packagesPerLibrary &&
                           dialogs.shown().empty();
        const double ratio = bench_timing::report(layout.name, ours, reference);
        platform::SetApplicationFolder(std::nullopt);
        if (!whole) {
            std::printf("bench: bound missed: %s result\n", layout.name);
        }
        if (ratio > kRatioBound) {
            std::printf("bench: bound missed: %s ratio\n", layout.name);
        }
        return whole && ratio <= kRatioBound;
    } catch (const std::exception& error) {
        std::printf("bench: bound missed: %s: %s\n", layout.name, error.what());
        // An exception skips the reset above, so it is repeated here to keep this folder from
        // carrying over into the next case.
        platform::SetApplicationFolder(std::nullopt);
        return false;
    }
}

}  // namespace

bool choose_patches_tab(int runs) {
    bool kept = true;
    for (const Layout& layout : kLayouts) {
        // The call stands before "kept", so a layout that missed its bound does not stop the next
        // one from being measured.
        kept = choose_patches_tab(runs, layout) && kept;
    }
    return kept;
}

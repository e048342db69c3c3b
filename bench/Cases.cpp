#include "bench/Cases.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "bench/ProgramFolder.h"
#include "bench/SecureChecksCase.h"
#include "engine/Patch.h"

namespace {

constexpr std::size_t Block = 1 << 20;
constexpr double MiB = 1 << 20;

int open_or_throw(const platform::FolderItem& file, int flags) {
    int descriptor = ::open(file.Path().c_str(), flags | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        throw std::runtime_error("cannot open " + file.AbsolutePath());
    }
    return descriptor;
}

// Reading both maps once, side by side, in 1 MiB blocks.
void read_both(const platform::FolderItem& a, const platform::FolderItem& b) {
    int first = open_or_throw(a, O_RDONLY);
    int second = open_or_throw(b, O_RDONLY);
    std::vector<char> buffer_a(Block), buffer_b(Block);
    for (;;) {
        ssize_t got_a = ::read(first, buffer_a.data(), Block);
        ssize_t got_b = ::read(second, buffer_b.data(), Block);
        if (got_a <= 0 && got_b <= 0) {
            break;
        }
    }
    ::close(first);
    ::close(second);
}

void write_or_throw(int target, const char* bytes, std::size_t count,
                    const platform::FolderItem& to) {
    if (::write(target, bytes, count) != static_cast<ssize_t>(count)) {
        throw std::runtime_error("cannot write " + to.AbsolutePath());
    }
}

// The work that makes a written file durable: its bytes put on disk before it counts.
void sync_or_throw(int target, const platform::FolderItem& to) {
    if (::fsync(target) != 0) {
        throw std::runtime_error("cannot sync " + to.AbsolutePath());
    }
}

enum class Durability { PageCache, OnDisk };

// Copying a map to a new file in 1 MiB blocks, and with OnDisk putting it on disk too.
void copy(const platform::FolderItem& from, const platform::FolderItem& to,
          Durability durability = Durability::PageCache) {
    int source = open_or_throw(from, O_RDONLY);
    int target = open_or_throw(to, O_WRONLY | O_CREAT | O_TRUNC);
    std::vector<char> buffer(Block);
    for (ssize_t got; (got = ::read(source, buffer.data(), Block)) > 0;) {
        write_or_throw(target, buffer.data(), static_cast<std::size_t>(got), to);
    }
    if (durability == Durability::OnDisk) {
        sync_or_throw(target, to);
    }
    ::close(source);
    ::close(target);
}

// Writing `length` bytes to a new file in 1 MiB blocks and putting them on disk.
void write_durably(const platform::FolderItem& to, std::int64_t length) {
    int target = open_or_throw(to, O_WRONLY | O_CREAT | O_TRUNC);
    std::vector<char> buffer(Block, 'x');
    for (std::int64_t written = 0; written < length;) {
        auto count = static_cast<std::size_t>(std::min<std::int64_t>(Block, length - written));
        write_or_throw(target, buffer.data(), count, to);
        written += static_cast<std::int64_t>(count);
    }
    sync_or_throw(target, to);
    ::close(target);
}

bool same_bytes(const platform::FolderItem& a, const platform::FolderItem& b) {
    std::ifstream first(a.Path(), std::ios::binary), second(b.Path(), std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(first), {},
                      std::istreambuf_iterator<char>(second), {});
}

std::function<void()> create(const BenchFolder& folder, platform::FolderItem modded,
                             std::int32_t type) {
    return [&folder, modded, type] {
        choose_maps(modded, folder.unmodded(), type);
        Patch::create_patch(folder.output().Child("created.qv"));
    };
}

// Installing or uninstalling a "Patch" package; each also brings the map to where the
// other starts, since a run over a map that already holds what it writes changes nothing.
std::function<void()> install(platform::FolderItem package, platform::FolderItem maps) {
    return [package, maps] { static_cast<void>(Patch::apply(package, maps)); };
}

std::function<void()> uninstall(platform::FolderItem package, platform::FolderItem maps) {
    return [package, maps] { static_cast<void>(Patch::unapply(package, maps, true)); };
}

// Installs or uninstalls the "Replace" package, with the backups folder beside the maps
// folder, on one file system.
std::function<void()> replace(const BenchFolder& folder, bool install) {
    return [&folder, install] {
        ProgramFolder in(folder.replace_program());
        // Each case's check and the alerts shown tell how it went.
        if (install) {
            static_cast<void>(Patch::apply(folder.replace_package(), folder.replace_maps()));
        } else {
            static_cast<void>(
                Patch::unapply(folder.replace_package(), folder.replace_maps(), true));
        }
    };
}

// Installs or uninstalls the "Replace" package unless it already is; its backup says which.
std::function<void()> replaced(const BenchFolder& folder, bool installed) {
    return [&folder, installed] {
        platform::FolderItem backup = folder.replace_program().Child("Data").Child("Backups").Child(
            std::string(BenchFolder::MapName) + ".map");
        if (backup.Exists() != installed) {
            replace(folder, installed)();
        }
    };
}

}  // namespace

std::vector<BenchCase> make_cases(const BenchFolder& f) {
    auto installed = [](platform::FolderItem maps, platform::FolderItem expected) {
        return [maps, expected] {
            return same_bytes(maps.Child(std::string(BenchFolder::MapName) + ".map"), expected);
        };
    };
    // The packages made while the inputs were laid out came from the same maps.
    auto created = [&f](platform::FolderItem expected) {
        return [&f, expected] { return same_bytes(f.output().Child("created.qv"), expected); };
    };
    // Creation reads both maps and puts a package on disk before it renames it into place:
    // its reference does the same with a file of the package's length.
    auto read_maps_and_write = [&f](std::int64_t package_length) {
        return [&f, package_length] {
            read_both(f.dense(), f.unmodded());
            write_durably(f.output().Child("copy.map"), package_length);
        };
    };
    auto copy_map = [&f] { copy(f.unmodded(), f.output().Child("copy.map")); };
    // "Replace" puts the new map on disk before its rename, so its reference does too.
    auto copy_map_to_disk = [&f] {
        copy(f.unmodded(), f.output().Child("copy.map"), Durability::OnDisk);
    };
    constexpr std::int64_t empty_package = 80 + 38;
    constexpr std::int64_t replace_package = 80 + BenchFolder::MapSize + 38;
    auto map_size = static_cast<double>(BenchFolder::MapSize);
    return {
        {"create \"Patch\" identical", create(f, f.identical(), 0),
         read_maps_and_write(empty_package), std::nullopt, 0.6,
         [&f] { return f.output().Child("created.qv").Length() == empty_package; }},
        {"create \"Patch\" 0.01%", create(f, f.sparse(), 0),
         read_maps_and_write(f.sparse_package().Length()), std::nullopt, 0.6,
         created(f.sparse_package())},
        {"create \"Patch\" 1%", create(f, f.dense(), 0),
         read_maps_and_write(f.dense_package().Length()), 64 * MiB, 1.2,
         created(f.dense_package())},
        {"create \"Replace\"", create(f, f.dense(), 1), copy_map_to_disk, 1.5 * map_size + 32 * MiB,
         1.2, [&f] { return f.output().Child("created.qv").Length() == replace_package; }},
        {"install 1%", install(f.dense_package(), f.dense_maps()), copy_map, 64 * MiB, 0.7,
         installed(f.dense_maps(), f.dense()), uninstall(f.dense_package(), f.dense_maps())},
        {"uninstall 1%", uninstall(f.dense_package(), f.dense_maps()), copy_map, 64 * MiB, 0.7,
         installed(f.dense_maps(), f.unmodded()), install(f.dense_package(), f.dense_maps())},
        {"install 0.01%", install(f.sparse_package(), f.sparse_maps()), copy_map, 64 * MiB, 0.45,
         installed(f.sparse_maps(), f.sparse()), uninstall(f.sparse_package(), f.sparse_maps())},
        {"install 100%", install(f.every_word_package(), f.every_word_maps()), copy_map, 64 * MiB,
         4, installed(f.every_word_maps(), f.every_word()),
         uninstall(f.every_word_package(), f.every_word_maps())},
        {"uninstall 100%", uninstall(f.every_word_package(), f.every_word_maps()), copy_map,
         64 * MiB, 4, installed(f.every_word_maps(), f.unmodded()),
         install(f.every_word_package(), f.every_word_maps())},
        {"install \"Replace\"", replace(f, true), copy_map_to_disk, 64 * MiB, 2.2,
         installed(f.replace_maps(), f.dense()), replaced(f, false)},
        {"uninstall \"Replace\"", replace(f, false), copy_map, 64 * MiB, 0.1,
         installed(f.replace_maps(), f.unmodded()), replaced(f, true)},
        secure_checks_case(f),
    };
}

void clear_outputs(const BenchFolder& folder) {
    for (const char* name : {"created.qv", "copy.map"}) {
        std::filesystem::remove(folder.output().Child(name).Path());
    }
}

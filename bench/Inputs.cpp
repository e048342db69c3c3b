/*
 * Generates the benchmark's maps from fixed seeds, so that repeated runs work on the same words,
 * and builds packages from them. One random base map is written, changed copies are derived from
 * it, and the maps folders are filled with the base. The maps have to be on disk before packages
 * are made from them, and the choice of maps travels to the package creation through static
 * members of Patch.
 */
#include "bench/Inputs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "engine/Patch.h"

namespace {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {  // splitmix64
        // Adding an odd constant modulo 2^64 takes the state through every 64-bit value before it
        // repeats. The steps below scramble only the copy in z.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

std::vector<std::uint32_t> random_map() {
    std::vector<std::uint32_t> words(BenchFolder::MapSize / 4);
    Random random(1);
    for (auto& word : words) {
        word = static_cast<std::uint32_t>(random.next());
    }
    auto* bytes = reinterpret_cast<char*>(words.data());
    std::string name(30, '\0');
    // Replacing the first 8 characters keeps the length at 30, so the name is followed by 22 zero
    // bytes and fills bytes 32 to 61 of the map.
    name.replace(0, std::string(BenchFolder::MapName).size(), BenchFolder::MapName);
    std::copy_n("daeh", 4, bytes);
    std::copy(name.begin(), name.end(), bytes + 32);
    return words;
}

// A copy with `count` words at random places (past the header) changed to other values.
std::vector<std::uint32_t> modded(std::vector<std::uint32_t> words, std::size_t count,
                                  std::uint64_t seed) {
    Random random(seed);
    for (std::size_t i = 0; i < count; ++i) {
        // Word 1024 is byte 4096, well past the tag and name. The map must have more than 1024
        // words, or the remainder would divide by zero. A place can be drawn twice, so count is
        // the number of changes made.
        std::size_t at = 1024 + random.next() % (words.size() - 1024);
        // The OR with 1 keeps the mask from being zero, so the XOR always alters the word.
        words[at] ^= static_cast<std::uint32_t>(random.next() | 1);
    }
    return words;
}

// A copy with every word changed to another value, the header's too.
std::vector<std::uint32_t> every_word_changed(std::vector<std::uint32_t> words,
                                              std::uint64_t seed) {
    Random random(seed);
    for (auto& word : words) {
        word ^= static_cast<std::uint32_t>(random.next() | 1);
    }
    return words;
}

void write(const platform::FolderItem& file, const std::vector<std::uint32_t>& words) {
    std::ofstream out(file.Path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(words.data()),
              static_cast<std::streamsize>(words.size() * 4));
    if (!out) {
        throw std::runtime_error("cannot write " + file.AbsolutePath());
    }
}

void make_package(const platform::FolderItem& modded_map, const platform::FolderItem& unmodded,
                  const platform::FolderItem& package, std::int32_t patch_type) {
    choose_maps(modded_map, unmodded, patch_type);
    Patch::create_patch(package);
    // Success is judged by length: bench/Cases.cpp counts even a package without changes as 80 +
    // 38 bytes.
    if (package.Length() <= 80) {
        throw std::runtime_error("cannot create " + package.AbsolutePath());
    }
}

}  // namespace

void BenchFolder::make() const {
    std::vector<std::uint32_t> words = random_map();
    write(unmodded(), words);
    write(identical(), words);
    std::size_t word_count = words.size();
    // The map has 67,108,864 words, so this makes 6,710 changes and the dense map gets 671,088.
    write(sparse(), modded(words, word_count / 10000, 2));
    write(dense(), modded(words, word_count / 100, 3));
    write(every_word(), every_word_changed(words, 5));
    for (const auto& maps : {sparse_maps(), dense_maps(), every_word_maps(), replace_maps()}) {
        std::filesystem::create_directory(maps.Path());
        write(maps.Child(std::string(MapName) + ".map"), words);
    }
    std::filesystem::create_directory(output().Path());
    std::filesystem::create_directories(replace_program().Child("Data").Child("Backups").Path());
    make_package(sparse(), unmodded(), sparse_package(), 0);
    make_package(dense(), unmodded(), dense_package(), 0);
    make_package(every_word(), unmodded(), every_word_package(), 0);
    make_package(dense(), unmodded(), replace_package(), 1);
}

void choose_maps(const platform::FolderItem& modded, const platform::FolderItem& unmodded,
                 std::int32_t patch_type) {
    // The choice stays in place until the next call, so each package needs its own call before it
    // is created.
    Patch::map_target_f = modded;
    Patch::map_orig_f = unmodded;
    Patch::replace_enum = patch_type;
}

void make_map_pair(const platform::FolderItem& unmodded, const platform::FolderItem& modded_map,
                   std::size_t changed_words) {
    std::vector<std::uint32_t> words = random_map();
    write(unmodded, words);
    write(modded_map, modded(std::move(words), changed_words, 4));
}

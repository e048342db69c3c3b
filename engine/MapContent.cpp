/*
 * Compares a map byte for byte with what an install would leave, or with another file. For the
 * first, the records on top are read whole and sorted by offset, then laid over each block of the
 * section's words before it is compared with the map's bytes. Lengths are compared ahead of
 * contents, so a file of another size is turned down early. False means a difference, while a read
 * failure that is found comes back as a Status.
 */
#include "engine/MapContent.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/OpenForReading.h"
#include "engine/SectionReader.h"

namespace {

using platform::BinaryStream;
using platform::FolderItem;
using Failed = Status::Failed;

constexpr std::size_t Block = 1 << 20;

// Four bytes that a record puts at an offset; `order` is its place in the section, so
// that the later of two overlapping ones wins.
struct Placement {
    // 64 bits wide, so that adding 4 to a record's offset near 2147483647 cannot overflow.
    std::int64_t offset;
    std::size_t order;
    std::array<char, 4> bytes;
};

// The new values of the records of `section`, by offset, leaving out those that name no
// place in the file, as installing does.
Made<std::vector<Placement>> placements_of(BinaryStream& package, const FolderItem& package_file,
                                           PackageSection section) {
    std::vector<Placement> placements;
    SectionReader reader(package, section, RecordSize);
    for (auto chunk = reader.next(); !chunk.empty(); chunk = reader.next()) {
        for (std::size_t at = 0; at < chunk.size(); at += RecordSize) {
            const std::uint8_t* record = chunk.data() + at;
            if (std::int32_t offset = RecordOffset(record); offset >= 0) {
                Placement placement{offset, placements.size(), {}};
                std::memcpy(placement.bytes.data(), record + ValueField(RecordValue::New),
                            WordSize);
                placements.push_back(placement);
            }
        }
    }
    // An empty chunk ends the loop on a failure as well as at the end, so the reader's result must
    // confirm that the list is complete.
    if (Status read = Status::Of(Failed::Read, package_file, reader.result()); !read) {
        return read;
    }
    std::stable_sort(placements.begin(), placements.end(),
                     [](const Placement& a, const Placement& b) { return a.offset < b.offset; });
    return placements;
}

// Puts the placements that reach into [start, start + bytes.size()) over `bytes`, in
// section order. `first` is the first one that may, and moves past those that end before
// the next block.
void place(std::vector<char>& bytes, std::int64_t start, const std::vector<Placement>& placements,
           std::size_t& first) {
    const std::int64_t end = start + static_cast<std::int64_t>(bytes.size());
    // Equal sizes and sorted offsets mean sorted ends, so skipping can stop at the first placement
    // that reaches the block. For a block at 8, offset 4 ends at 8 and is passed for good, while
    // offset 6 stays. Blocks must therefore come in ascending order.
    while (first < placements.size() && placements[first].offset + 4 <= start) {
        ++first;
    }
    std::vector<const Placement*> reaching;
    for (std::size_t i = first; i < placements.size() && placements[i].offset < end; ++i) {
        reaching.push_back(&placements[i]);
    }
    // Offset order would let the wrong record win: if the section holds offset 6 and then offset
    // 4, the second must own bytes 6 and 7.
    std::sort(reaching.begin(), reaching.end(),
              [](const Placement* a, const Placement* b) { return a->order < b->order; });
    for (const Placement* placement : reaching) {
        for (std::int64_t i = 0; i < 4; ++i) {
            std::int64_t at = placement->offset + i;
            // A placement across a border is written in two parts: where blocks meet at 8, offset
            // 6 puts two bytes in each.
            if (at >= start && at < end) {
                bytes[static_cast<std::size_t>(at - start)] = placement->bytes[i];
            }
        }
    }
}

}  // namespace

Made<bool> HoldsReplacement(const FolderItem& map, BinaryStream& package,
                            const FolderItem& package_file, PackageSection section,
                            PackageSection on_top) {
    Made<std::vector<Placement>> placements = std::vector<Placement>{};
    if (on_top.present()) {
        placements = placements_of(package, package_file, on_top);
        if (!placements) {
            return placements.status();
        }
    }
    Made<std::unique_ptr<BinaryStream>> stream = OpenForReading(map);
    if (!stream) {
        return stream.status();
    }
    SectionReader reader(package, section, WordSize);
    std::int64_t length = reader.units() * static_cast<std::int64_t>(WordSize);
    // A record past the section's end lengthens the file: 12 bytes of words and a record at 20
    // give 24.
    for (const Placement& placement : *placements) {
        length = std::max(length, placement.offset + 4);
    }
    if ((*stream)->Length() != length) {
        return false;
    }
    std::size_t first = 0;
    std::vector<char> expected, held;
    for (std::int64_t at = 0; at < length;) {
        auto chunk = reader.next();
        // Checked before an empty chunk is taken as the section's end, or a failed read would pass
        // for zeros.
        if (Status read = Status::Of(Failed::Read, package_file, reader.result()); !read) {
            return read;
        }
        if (chunk.empty()) {
            // Beyond the section, bytes that no record covers are expected to be zero, such as 12
            // to 19 of those 24.
            expected.assign(static_cast<std::size_t>(std::min<std::int64_t>(Block, length - at)),
                            0);
        } else {
            expected.assign(chunk.begin(), chunk.end());
        }
        place(expected, at, *placements, first);
        held.resize(expected.size());
        if ((*stream)->ReadInto(held.data(), held.size()) != held.size()) {
            break;
        }
        if (held != expected) {
            return false;
        }
        at += static_cast<std::int64_t>(expected.size());
    }
    if (Status read = Status::Of(Failed::Read, map, (*stream)->ReadResult()); !read) {
        return read;
    }
    return true;
}

Made<bool> HoldSameBytes(const FolderItem& a, const FolderItem& b) {
    Made<std::unique_ptr<BinaryStream>> first = OpenForReading(a);
    if (!first) {
        return first.status();
    }
    Made<std::unique_ptr<BinaryStream>> second = OpenForReading(b);
    if (!second) {
        return second.status();
    }
    if ((*first)->Length() != (*second)->Length()) {
        return false;
    }
    std::vector<char> bytes_a(Block), bytes_b(Block);
    // Files of 2.5 MiB take rounds of 1, 1 and 0.5 MiB; two empty files take none and are equal.
    for (std::int64_t left = (*first)->Length(); left > 0;) {
        auto count = static_cast<std::size_t>(std::min<std::int64_t>(Block, left));
        if ((*first)->ReadInto(bytes_a.data(), count) != count ||
            (*second)->ReadInto(bytes_b.data(), count) != count) {
            break;
        }
        if (std::memcmp(bytes_a.data(), bytes_b.data(), count) != 0) {
            return false;
        }
        left -= static_cast<std::int64_t>(count);
    }
    for (const auto& [stream, file] : {std::pair{first->get(), &a}, std::pair{second->get(), &b}}) {
        if (Status read = Status::Of(Failed::Read, *file, stream->ReadResult()); !read) {
            return read;
        }
    }
    return true;
}

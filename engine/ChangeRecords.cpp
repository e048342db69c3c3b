#include "engine/ChangeRecords.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "engine/SectionReader.h"
#include "platform/files/ByteOrder.h"

namespace {

// Four bytes to put at a file offset; `order` is the place in the sequence they are
// written in, so that the later of two overlapping placements wins.
struct Placement {
    std::uint32_t offset;
    std::uint32_t order;
    std::array<std::uint8_t, 4> bytes;
};

// A write costs a few microseconds however small it is, about as much as writing 16 KiB
// more, so placements closer than that are written together in one run, with the file's
// own bytes between them. Runs stay below a size that keeps the buffer small.
constexpr std::uint32_t JoiningGap = 16 << 10;
constexpr std::uint32_t LongestRun = 1 << 20;
// Placements gathered before they are written; a larger section is written in turns.
constexpr std::size_t Batch = std::size_t{1} << 21;

bool by_place(const Placement& a, const Placement& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.order < b.order;
}

bool by_order(const Placement& a, const Placement& b) {
    return a.order < b.order;
}

std::uint32_t end_of(const Placement& placement) {
    return placement.offset + 4;
}

// Calls `use(offset, record)` for each record of `chunk` in package order, leaving out
// those whose negative offset names no place in the file.
template <typename Use>
void for_each_placed_record(std::span<const std::uint8_t> chunk, Use use) {
    for (std::size_t at = 0; at < chunk.size(); at += SectionReader::RecordSize) {
        std::int32_t offset = platform::DecodeInt32(chunk.data() + at, true);
        if (offset >= 0) {
            use(offset, chunk.data() + at);
        }
    }
}

void append_placements(std::span<const std::uint8_t> chunk, RecordValue which,
                       std::vector<Placement>& placements) {
    std::size_t value_at = which == RecordValue::New ? 4 : 8;
    for_each_placed_record(chunk, [&](std::int32_t offset, const std::uint8_t* record) {
        Placement placement{
            static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(placements.size()), {}};
        std::memcpy(placement.bytes.data(), record + value_at, 4);
        placements.push_back(placement);
    });
}

}  // namespace

// Writes placements into a file and keeps, for each one, the bytes it replaced, so that
// the whole can be taken back. The replaced bytes take the place of the written ones in
// the placement itself: no second list to fill for the common section of one batch.
class RecordWriter::PlacementWriter {
public:
    PlacementWriter(platform::InPlaceFile& file, platform::FolderItem name)
        : file_(file), name_(std::move(name)), original_length_(file.Length()) {}

    // Writes `batch`, grouping it into runs in file order, and keeps what the runs handed
    // to the file replaced; fails when the file could not be grown, read or written. It
    // stops at the first failure unless it is taking writes back, where every word that
    // can still be restored counts. A run that would change no byte is not written.
    Status write(std::vector<Placement>& batch) {
        if (batch.empty()) {
            return Status::Done();
        }
        if (!std::is_sorted(batch.begin(), batch.end(), by_place)) {
            std::sort(batch.begin(), batch.end(), by_place);
        }
        std::uint32_t end = 0;
        for (const Placement& placement : batch) {
            end = std::max(end, end_of(placement));
        }
        Status written = Status::Of(Status::Failed::WriteInto, name_, file_.Extend(end));
        if (!written) {
            batch.clear();
            return written;
        }
        for (auto run = batch.begin(); run != batch.end();) {
            auto run_end = end_of_run(run, batch.end());
            std::uint32_t start = run->offset;
            bool changes = false;
            Status run_written =
                Status::Of(Status::Failed::Read, name_, apply_run(run, run_end, changes));
            bool was_read = run_written.ok();
            std::size_t count = 0;
            if (was_read && changes) {
                platform::Transferred<std::size_t> put =
                    file_.Write(start, run_.data(), run_.size());
                count = put.count;
                run_written = Status::Of(Status::Failed::WriteInto, name_, put.result);
            } else if (!was_read && taking_back_) {
                run_written = write_alone(run, run_end);
            }
            if (written) {
                written = run_written;
            }
            if (!run_written && !taking_back_) {
                // What the call must take back is what the file holds now: nothing of a run
                // that could not be read, or whose write failed before it wrote anything,
                // and the bytes that a write cut short did write.
                std::vector<Placement> written_part =
                    was_read ? undo_of_part(run, run_end, start, count) : std::vector<Placement>{};
                batch.erase(run, batch.end());
                batch.insert(batch.end(), written_part.begin(), written_part.end());
                break;
            }
            run = run_end;
        }
        if (!taking_back_) {
            keep(batch);
        }
        return written;
    }

    // Puts back what the writes replaced, the last write first, and the old length.
    bool take_back() {
        std::reverse(replaced_.begin(), replaced_.end());
        for (std::uint32_t i = 0; i < replaced_.size(); ++i) {
            replaced_[i].order = i;
        }
        taking_back_ = true;
        bool written = write(replaced_).ok();
        replaced_.clear();
        return file_.Shrink(original_length_).ok() && written;
    }

private:
    // Keeps the replaced bytes that write left in `batch`, in the order they were applied.
    void keep(std::vector<Placement>& batch) {
        if (replaced_.empty()) {
            replaced_.swap(batch);
        } else {
            replaced_.insert(replaced_.end(), batch.begin(), batch.end());
        }
    }

    // The run [first, last), applied to run_ and written from `start` as far as `count`
    // bytes: four-byte placements that put back what those bytes held before, for a write
    // that stopped part of the way. run_ goes back to the file's bytes for that.
    std::vector<Placement> undo_of_part(std::vector<Placement>::iterator first,
                                        std::vector<Placement>::iterator last, std::uint32_t start,
                                        std::size_t count) {
        for (auto placement = last; placement != first;) {
            --placement;
            std::swap_ranges(placement->bytes.begin(), placement->bytes.end(),
                             run_.begin() + (placement->offset - start));
        }
        std::vector<Placement> undo;
        for (std::size_t at = 0; at < count; at += 4) {
            // The last may reach past what was written: those bytes hold the file's own.
            std::size_t from = std::min(at, run_.size() - 4);
            Placement placement{start + static_cast<std::uint32_t>(from), 0, {}};
            std::copy_n(run_.begin() + static_cast<std::ptrdiff_t>(from), 4,
                        placement.bytes.begin());
            undo.push_back(placement);
        }
        return undo;
    }

    // Writes each placement on its own, in the order they are applied: what takes writes
    // back when the bytes between them cannot be read.
    Status write_alone(std::vector<Placement>::iterator first,
                       std::vector<Placement>::iterator last) {
        std::sort(first, last, by_order);
        Status written = Status::Done();
        for (auto placement = first; placement != last; ++placement) {
            Status own = Status::Of(
                Status::Failed::WriteInto, name_,
                file_.Write(placement->offset, placement->bytes.data(), placement->bytes.size())
                    .result);
            if (written) {
                written = own;
            }
        }
        return written;
    }

    // Placements overlapping the run must join it; those after a short gap may.
    static std::vector<Placement>::iterator end_of_run(std::vector<Placement>::iterator first,
                                                       std::vector<Placement>::iterator last) {
        std::uint32_t start = first->offset;
        std::uint32_t end = end_of(*first);
        auto next = first + 1;
        for (; next != last; ++next) {
            bool overlaps = next->offset < end;
            bool near = next->offset - end <= JoiningGap && end - start < LongestRun;
            if (!overlaps && !near) {
                break;
            }
            end = std::max(end, end_of(*next));
        }
        return next;
    }

    // Reads the run's bytes into run_ and applies its placements in package order, each
    // taking the bytes it replaced in exchange; `changes` says whether any byte differs
    // now. Fails when the run could not be read, and leaves the placements as they were.
    // pread costs no more than copying out of a read-only mapping and maps no pages in and
    // out.
    platform::IoResult apply_run(std::vector<Placement>::iterator first,
                                 std::vector<Placement>::iterator last, bool& changes) {
        std::uint32_t start = first->offset;
        std::uint32_t end = 0;
        for (auto placement = first; placement != last; ++placement) {
            end = std::max(end, end_of(*placement));
        }
        run_.resize(end - start);
        if (platform::IoResult read = file_.Read(start, run_.data(), run_.size()); !read) {
            return read;
        }
        if (!std::is_sorted(first, last, by_order)) {
            std::sort(first, last, by_order);
        }
        for (auto placement = first; placement != last; ++placement) {
            auto at = run_.begin() + (placement->offset - start);
            changes = changes || !std::equal(placement->bytes.begin(), placement->bytes.end(), at);
            std::swap_ranges(placement->bytes.begin(), placement->bytes.end(), at);
        }
        return platform::IoResult::Done();
    }

    platform::InPlaceFile& file_;
    platform::FolderItem name_;
    std::int64_t original_length_;
    std::vector<std::uint8_t> run_;
    std::vector<Placement> replaced_;  // in the order the placements were applied
    bool taking_back_ = false;
};

RecordWriter::RecordWriter(platform::InPlaceFile& target, platform::FolderItem name)
    : writer_(std::make_unique<PlacementWriter>(target, std::move(name))) {}

RecordWriter::~RecordWriter() = default;

Status RecordWriter::Write(platform::BinaryStream& package,
                           const platform::FolderItem& package_file, PackageSection section,
                           RecordValue which) {
    SectionReader reader(package, section, SectionReader::RecordSize);
    std::vector<Placement> batch;
    auto chunk = reader.next();
    while (!chunk.empty()) {
        if (batch.capacity() == 0) {
            batch.reserve(static_cast<std::size_t>(std::min<std::int64_t>(reader.units(), Batch)));
        }
        append_placements(chunk, which, batch);
        chunk = reader.next();
        // A section that could not be read whole fails the call: nothing more is written.
        if (Status read = Status::Of(Status::Failed::Read, package_file, reader.result()); !read) {
            return read;
        }
        if (batch.size() >= Batch || chunk.empty()) {
            if (Status written = writer_->write(batch); !written) {
                return written;
            }
            batch.clear();
        }
    }
    return Status::Of(Status::Failed::Read, package_file, reader.result());
}

bool RecordWriter::TakeBack() {
    return writer_->take_back();
}

Made<std::vector<std::int32_t>> RecordOffsets(platform::BinaryStream& package,
                                              const platform::FolderItem& package_file,
                                              PackageSection section) {
    SectionReader reader(package, section, SectionReader::RecordSize);
    std::vector<std::int32_t> offsets;
    offsets.reserve(static_cast<std::size_t>(reader.units()));
    for (auto chunk = reader.next(); !chunk.empty(); chunk = reader.next()) {
        for_each_placed_record(
            chunk, [&](std::int32_t offset, const std::uint8_t*) { offsets.push_back(offset); });
    }
    if (Status read = Status::Of(Status::Failed::Read, package_file, reader.result()); !read) {
        return read;
    }
    return offsets;
}

#include "engine/ChangeRecords.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "engine/SectionReader.h"

namespace {

using Failed = Status::Failed;

// Four bytes of a file as they lie there: only copied and compared, never taken as a number.
using Word = std::uint32_t;

Word load(const std::uint8_t* at) {
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void store(std::uint8_t* at, Word word) {
    std::memcpy(at, &word, sizeof word);
}

// A write costs a few microseconds however small it is, about as much as writing 16 KiB
// more, so records closer than that are written together in one run, with the file's own
// bytes between them. Runs stay below a size that keeps the buffer small.
constexpr std::uint32_t JoiningGap = 16 << 10;
constexpr std::uint32_t LongestRun = 1 << 20;
// The records written in one turn: one chunk of the section as it is read.
constexpr std::uint32_t BatchRecords = SectionReader::ChunkBytes / RecordSize;
// A section up to this size is read whole before its first write and kept while its
// writes may be taken back: a package that fails to be read then has changed nothing, and
// taking back needs no read of it. A call's four sections keep 64 MiB at most.
constexpr std::int64_t KeptSection = 16 << 20;

RecordValue other_than(RecordValue which) {
    return which == RecordValue::New ? RecordValue::Old : RecordValue::New;
}

// The records [first(), end()) of a section, as the package holds them.
class Records {
public:
    Records(std::span<const std::uint8_t> bytes, std::uint32_t first)
        : bytes_(bytes), first_(first) {}

    std::size_t count() const { return bytes_.size() / RecordSize; }
    std::uint32_t first() const { return first_; }
    std::uint32_t end() const { return first_ + static_cast<std::uint32_t>(count()); }
    // The index in the section of the i-th record.
    std::uint32_t index(std::size_t i) const { return first_ + static_cast<std::uint32_t>(i); }

    // The records [first, end), which lie among these.
    Records part(std::uint32_t first, std::uint32_t end) const {
        return {bytes_.subspan((first - first_) * RecordSize, (end - first) * RecordSize), first};
    }

    // The file offset of the i-th record; a negative one names no place in the file.
    std::int32_t offset(std::size_t i) const { return RecordOffset(at(i)); }
    Word value(std::size_t i, RecordValue which) const { return load(at(i) + ValueField(which)); }

private:
    const std::uint8_t* at(std::size_t i) const { return bytes_.data() + i * RecordSize; }

    std::span<const std::uint8_t> bytes_;
    std::uint32_t first_;
};

// Records in file order written together: the records [first, last) (with a place in the
// file at both ends) cover the bytes [start, end).
struct Run {
    std::uint32_t first, last;
    std::uint32_t start, end;
};

// The runs of `records` when those with a place in the file lie in ascending file order,
// none overlapping the one before, as the difference builder writes them; none otherwise.
std::optional<std::vector<Run>> runs_in_file_order(const Records& records) {
    // The run being gathered is handed on as a copy, so that it stays in registers.
    const Records all = records;
    const auto count = static_cast<std::uint32_t>(all.count());
    std::vector<Run> runs;
    Run run{0, 0, 0, 0};
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t offset = all.offset(i);
        if (offset < 0) {
            continue;
        }
        auto place = static_cast<std::uint32_t>(offset);
        if (run.last == 0) {
            run = {i, i + 1, place, place + 4};
        } else if (place < run.end) {
            return std::nullopt;
        } else if (place - run.end <= JoiningGap && run.end - run.start < LongestRun) {
            run.last = i + 1;
            run.end = place + 4;
        } else {
            runs.push_back(Run{run.first, run.last, run.start, run.end});
            run = {i, i + 1, place, place + 4};
        }
    }
    if (run.last != 0) {
        runs.push_back(run);
    }
    return runs;
}

// Four bytes to put at a file offset; `order` is the place in the sequence they are
// written in, so that the later of two overlapping placements wins.
struct Placement {
    std::uint32_t offset;
    std::uint32_t order;
    Word bytes;
};

bool by_place(const Placement& a, const Placement& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.order < b.order;
}

bool by_order(const Placement& a, const Placement& b) {
    return a.order < b.order;
}

std::uint32_t end_of(const Placement& placement) {
    return placement.offset + 4;
}

// A word that a record replaced and that differs from the value the package holds for
// taking the record back (its old value when installing, its new one when uninstalling).
struct Replaced {
    std::uint32_t record;  // its index in the section
    Word word;
};

bool before_record(const Replaced& replaced, std::uint32_t record) {
    return replaced.record < record;
}

}  // namespace

// Writes a section's records into a file and can take them back. What the package gives
// back itself is not kept: a record replaced the value that the package holds for taking
// it back, but for overlapping records, records beyond the file's end and a file that was
// not in the state the package expects, and only those words are kept. Taking back reads
// the section again (or the copy kept of a small one).
//
// Records in file order, what the difference builder writes, are written run by run
// straight from the package's bytes. Others are sorted into runs first and written as
// placements, so that within a run the later of two overlapping records wins.
class RecordWriter::Writer {
public:
    Writer(platform::InPlaceFile& file, platform::FolderItem name, platform::BinaryStream& package,
           platform::FolderItem package_file, PackageSection section, RecordValue which)
        : file_(file),
          name_(std::move(name)),
          package_(package),
          package_file_(std::move(package_file)),
          section_(section),
          which_(which),
          original_length_(file.Length()) {}

    Status write() {
        SectionReader reader(package_, section_, RecordSize);
        if (reader.units() * static_cast<std::int64_t>(RecordSize) <= KeptSection) {
            return write_kept(reader);
        }
        std::uint32_t first = 0;
        for (auto chunk = reader.next(); !chunk.empty(); chunk = reader.next()) {
            Records records(chunk, first);
            if (Status written = write_batch(records); !written) {
                return written;
            }
            first = records.end();
        }
        return read_status(reader);
    }

    // Puts back what the writes replaced, the last write first, and the old length. It goes
    // on past failures, so that every word that can still be restored is.
    bool take_back() {
        taking_back_ = true;
        bool all_back = true;
        if (!partial_.empty()) {
            std::reverse(partial_.begin(), partial_.end());
            for (std::uint32_t i = 0; i < partial_.size(); ++i) {
                partial_[i].order = i;
            }
            all_back = write_placements(partial_).ok();
        }
        // Batch by batch, the last first, as records of one batch may overlap those of
        // another.
        while (!written_.empty()) {
            std::uint32_t end = written_.back().end;
            std::uint32_t first = (end - 1) / BatchRecords * BatchRecords;
            std::optional<SectionReader> reader;
            std::optional<Records> batch = records_of(first, end, reader);
            while (!written_.empty() && written_.back().end > first) {
                Written& range = written_.back();
                std::uint32_t from = std::max(range.first, first);
                all_back = batch && take_back_records(batch->part(from, range.end)) && all_back;
                if (range.first < first) {
                    range.end = first;
                } else {
                    written_.pop_back();
                }
            }
        }
        return file_.Shrink(original_length_).ok() && all_back;
    }

private:
    Status read_status(const SectionReader& reader) const {
        return Status::Of(Failed::Read, package_file_, reader.result());
    }

    // Reads the whole section, then writes it batch by batch.
    Status write_kept(SectionReader& reader) {
        kept_.reserve(static_cast<std::size_t>(reader.units()) * RecordSize);
        for (auto chunk = reader.next(); !chunk.empty(); chunk = reader.next()) {
            kept_.insert(kept_.end(), chunk.begin(), chunk.end());
        }
        if (Status read = read_status(reader); !read) {
            return read;
        }
        auto count = static_cast<std::uint32_t>(kept_.size() / RecordSize);
        for (std::uint32_t first = 0; first < count; first += BatchRecords) {
            if (Status written = write_batch(kept(first, std::min(count, first + BatchRecords)));
                !written) {
                return written;
            }
        }
        return Status::Done();
    }

    // The records [first, end) of the section kept.
    Records kept(std::uint32_t first, std::uint32_t end) const {
        return Records(kept_, 0).part(first, end);
    }

    // The records [first, end) of the section, from the copy kept or read again through
    // `reader`; none when the package can no longer be read.
    std::optional<Records> records_of(std::uint32_t first, std::uint32_t end,
                                      std::optional<SectionReader>& reader) {
        if (!kept_.empty()) {
            return kept(first, end);
        }
        reader.emplace(package_, section_, RecordSize, first, end - first);
        Records records(reader->next(), first);
        return records.end() == end ? std::optional(records) : std::nullopt;
    }

    Status write_batch(const Records& records) {
        auto value = [records, which = which_](std::size_t i) { return records.value(i, which); };
        if (std::optional<std::vector<Run>> runs = runs_in_file_order(records)) {
            return write_runs(records, *runs, value);
        }
        std::vector<Placement> batch = placements(records, value, false);
        if (Status written = write_placements(batch); !written) {
            partial_ = std::move(batch);
            return written;
        }
        keep_replaced(records, batch);
        note_written(records.first(), records.end());
        return Status::Done();
    }

    // The records [first, end) were written, whole or in part.
    void note_written(std::uint32_t first, std::uint32_t end) {
        if (!written_.empty() && written_.back().end == first) {
            written_.back().end = end;
        } else {
            written_.push_back({first, end});
        }
    }

    // Takes back `records`, all of which were written; false when not every word could be
    // put back.
    bool take_back_records(const Records& records) {
        auto replaced =
            std::lower_bound(replaced_.begin(), replaced_.end(), records.first(), before_record);
        // The word the i-th record replaced; asked in ascending order of records.
        auto undo = [this, records, replaced](std::size_t i) mutable {
            replaced = std::lower_bound(replaced, replaced_.end(), records.index(i), before_record);
            return replaced != replaced_.end() && replaced->record == records.index(i)
                       ? replaced->word
                       : records.value(i, other_than(which_));
        };
        if (std::optional<std::vector<Run>> runs = runs_in_file_order(records)) {
            return write_runs(records, *runs, undo).ok();
        }
        std::vector<Placement> batch = placements(records, undo, true);
        return write_placements(batch).ok();
    }

    // Writes `runs` of `records` with the values `value_of` gives (asked in ascending order
    // of records). While writing, it notes the runs it wrote and what they replaced, up to
    // the part of a run that a write cut short wrote.
    template <typename ValueOf>
    Status write_runs(const Records& records, const std::vector<Run>& runs, ValueOf& value_of) {
        if (runs.empty()) {
            return Status::Done();
        }
        Status written = Status::Of(Failed::WriteInto, name_, file_.Extend(runs.back().end));
        if (!written) {
            return written;
        }
        for (const Run& run : runs) {
            Status run_written = write_run(records, run, value_of);
            if (!run_written && !taking_back_) {
                return run_written;
            }
            if (written) {
                written = run_written;
            }
        }
        return written;
    }

    // Reads the file's bytes under `run`, replaces each record's word whole and writes the
    // run back where a byte changed.
    template <typename ValueOf>
    Status write_run(const Records& records, const Run& run, ValueOf& value_of) {
        run_.resize(run.end - run.start);
        if (platform::IoResult read = file_.Read(run.start, run_.data(), run_.size()); !read) {
            return taking_back_ ? write_each(records, run, value_of)
                                : Status::Of(Failed::Read, name_, read);
        }
        scratch_.resize(run.last - run.first);
        Applied applied = apply(records, run, value_of, run_.data(), scratch_.data());
        if (!applied.changed) {
            return Status::Done();  // not written, so there is nothing to take back
        }
        if (!taking_back_) {
            replaced_.insert(replaced_.end(), scratch_.begin(),
                             scratch_.begin() + static_cast<std::ptrdiff_t>(applied.kept));
        }
        platform::Transferred<std::size_t> put = file_.Write(run.start, run_.data(), run_.size());
        if (!taking_back_) {
            note_written_part(records, run, put);
        }
        return Status::Of(Failed::WriteInto, name_, put.result);
    }

    struct Applied {
        std::size_t kept;  // how many words it kept
        bool changed;      // whether a byte differs now
    };

    // Puts the values into the run's bytes at `bytes`; while writing, keeps in `kept` each
    // word replaced that differs from the value the package holds for taking the record
    // back. It works on copies and calls nothing, so that what it needs stays in
    // registers.
    template <typename ValueOf>
    Applied apply(const Records& records, const Run& run, ValueOf& value_of, std::uint8_t* bytes,
                  Replaced* kept) {
        const Records all = records;
        const RecordValue other = other_than(which_);
        const bool keeping = !taking_back_;
        Word differs = 0;
        std::size_t count = 0;
        for (std::size_t i = run.first; i < run.last; ++i) {
            std::int32_t offset = all.offset(i);
            if (offset < 0) {
                continue;
            }
            std::uint8_t* at = bytes + (static_cast<std::uint32_t>(offset) - run.start);
            Word held = load(at);
            Word value = value_of(i);
            if (keeping && held != all.value(i, other)) [[unlikely]] {
                kept[count++] = {all.index(i), held};
            }
            differs |= held ^ value;
            store(at, value);
        }
        return {count, differs != 0};
    }

    // After a write of `run` that `put` did: the records it reached count as written,
    // partly or whole; of a write cut short, not the others, nor what they replaced.
    void note_written_part(const Records& records, const Run& run,
                           const platform::Transferred<std::size_t>& put) {
        std::uint32_t reached = run.last;
        if (!put.result) {
            reached = run.first;
            while (reached < run.last &&
                   (records.offset(reached) < 0 ||
                    static_cast<std::uint32_t>(records.offset(reached)) - run.start < put.count)) {
                ++reached;
            }
            std::uint32_t end = records.index(reached);
            while (!replaced_.empty() && replaced_.back().record >= end) {
                replaced_.pop_back();
            }
        }
        if (reached > run.first) {
            note_written(records.index(run.first), records.index(reached));
        }
    }

    // Writes each record of `run` on its own: what takes writes back when the bytes between
    // them cannot be read.
    template <typename ValueOf>
    Status write_each(const Records& records, const Run& run, ValueOf& value_of) {
        Status written = Status::Done();
        for (std::size_t i = run.first; i < run.last; ++i) {
            if (std::int32_t offset = records.offset(i); offset >= 0) {
                Word value = value_of(i);
                Status own = Status::Of(Failed::WriteInto, name_,
                                        file_.Write(offset, &value, sizeof value).result);
                if (written) {
                    written = own;
                }
            }
        }
        return written;
    }

    // The placements of the records with a place in the file, with the values `value_of`
    // gives (asked in ascending order of records), in package order or, `reversed`, the
    // other way round.
    template <typename ValueOf>
    static std::vector<Placement> placements(const Records& records, ValueOf& value_of,
                                             bool reversed) {
        std::vector<Placement> list;
        list.reserve(records.count());
        for (std::size_t i = 0; i < records.count(); ++i) {
            if (std::int32_t offset = records.offset(i); offset >= 0) {
                std::uint32_t record = records.index(i);
                list.push_back({static_cast<std::uint32_t>(offset),
                                reversed ? records.end() - 1 - record : record, value_of(i)});
            }
        }
        return list;
    }

    // Keeps the words that the placements of `records`, written whole, replaced where the
    // package holds another value for them.
    void keep_replaced(const Records& records, const std::vector<Placement>& batch) {
        auto from = static_cast<std::ptrdiff_t>(replaced_.size());
        for (const Placement& placement : batch) {
            if (placement.bytes !=
                records.value(placement.order - records.first(), other_than(which_))) {
                replaced_.push_back({placement.order, placement.bytes});
            }
        }
        std::sort(replaced_.begin() + from, replaced_.end(),
                  [](const Replaced& a, const Replaced& b) { return a.record < b.record; });
    }

    // Writes `batch`, grouping it into runs in file order; each placement takes the word it
    // replaced in exchange. It stops at the first failure and leaves in `batch` what it
    // takes to put back what the file then holds of it, unless it is taking writes back,
    // where every word that can still be restored counts. A run that would change no byte
    // is not written.
    Status write_placements(std::vector<Placement>& batch) {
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
        Status written = Status::Of(Failed::WriteInto, name_, file_.Extend(end));
        if (!written) {
            batch.clear();
            return written;
        }
        for (auto run = batch.begin(); run != batch.end();) {
            auto run_end = end_of_run(run, batch.end());
            std::uint32_t start = run->offset;
            bool changes = false;
            Status run_written = Status::Of(Failed::Read, name_, apply_run(run, run_end, changes));
            bool was_read = run_written.ok();
            std::size_t count = 0;
            if (was_read && changes) {
                platform::Transferred<std::size_t> put =
                    file_.Write(start, run_.data(), run_.size());
                count = put.count;
                run_written = Status::Of(Failed::WriteInto, name_, put.result);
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
        return written;
    }

    // The run [first, last), applied to run_ and written from `start` as far as `count`
    // bytes: four-byte placements that put back what those bytes held before, for a write
    // that stopped part of the way. run_ goes back to the file's bytes for that.
    std::vector<Placement> undo_of_part(std::vector<Placement>::iterator first,
                                        std::vector<Placement>::iterator last, std::uint32_t start,
                                        std::size_t count) {
        for (auto placement = last; placement != first;) {
            --placement;
            std::uint8_t* at = run_.data() + (placement->offset - start);
            Word written = load(at);
            store(at, placement->bytes);
            placement->bytes = written;
        }
        std::vector<Placement> undo;
        for (std::size_t at = 0; at < count; at += 4) {
            // The last may reach past what was written: those bytes hold the file's own.
            std::size_t from = std::min(at, run_.size() - 4);
            undo.push_back({start + static_cast<std::uint32_t>(from), 0, load(run_.data() + from)});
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
                Failed::WriteInto, name_,
                file_.Write(placement->offset, &placement->bytes, sizeof placement->bytes).result);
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
    // taking the word it replaced in exchange; `changes` says whether any byte differs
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
            std::uint8_t* at = run_.data() + (placement->offset - start);
            Word held = load(at);
            changes = changes || held != placement->bytes;
            store(at, placement->bytes);
            placement->bytes = held;
        }
        return platform::IoResult::Done();
    }

    platform::InPlaceFile& file_;
    platform::FolderItem name_;
    platform::BinaryStream& package_;
    platform::FolderItem package_file_;
    PackageSection section_;
    RecordValue which_;
    std::int64_t original_length_;
    std::vector<std::uint8_t> run_;
    std::vector<Replaced> scratch_;
    // The section as read, when it is small enough to keep; empty otherwise.
    std::vector<std::uint8_t> kept_;
    // What taking back needs: the ranges of records that were written, in order and apart;
    // the words that records of theirs replaced where the package holds another value for
    // taking them back, in order of records; and, for a batch that failed in part and was
    // not in file order, the words that put back what the file holds of it.
    struct Written {
        std::uint32_t first, end;
    };
    std::vector<Written> written_;
    std::vector<Replaced> replaced_;
    std::vector<Placement> partial_;
    bool taking_back_ = false;
};

RecordWriter::RecordWriter(platform::InPlaceFile& target, platform::FolderItem name,
                           platform::BinaryStream& package, platform::FolderItem package_file,
                           PackageSection section, RecordValue which)
    : writer_(std::make_unique<Writer>(target, std::move(name), package, std::move(package_file),
                                       section, which)) {}

RecordWriter::~RecordWriter() = default;

Status RecordWriter::Write() {
    return writer_->write();
}

bool RecordWriter::TakeBack() {
    return writer_->take_back();
}

Made<std::vector<std::int32_t>> RecordOffsets(platform::BinaryStream& package,
                                              const platform::FolderItem& package_file,
                                              PackageSection section) {
    SectionReader reader(package, section, RecordSize);
    std::vector<std::int32_t> offsets;
    offsets.reserve(static_cast<std::size_t>(reader.units()));
    for (auto chunk = reader.next(); !chunk.empty(); chunk = reader.next()) {
        Records records(chunk, 0);
        for (std::size_t i = 0; i < records.count(); ++i) {
            if (std::int32_t offset = records.offset(i); offset >= 0) {
                offsets.push_back(offset);
            }
        }
    }
    if (Status read = Status::Of(Failed::Read, package_file, reader.result()); !read) {
        return read;
    }
    return offsets;
}

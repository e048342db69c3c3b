#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/RecordSection.h"
#include "platform/files/BinaryStream.h"

// The share of the files one thread compares at a time.
constexpr std::size_t DifferenceRangeBytes = std::size_t{4} << 20;

// The change records of a modded file against its unmodded version, as the word-by-word
// walk gives them: aligned 4-byte words are compared while neither file is at its end,
// each differing word giving (offset, modded word, unmodded word); then, where the
// modded file is the longer one, each nonzero word of its tail gives (offset, word, 0).
// Words beyond the modded file's end give nothing. A file's partial last word reads as
// if filled up with 0 bytes.
//
// The walk is cut into ranges of `range_bytes` (a positive multiple of 4, so that no word
// straddles two ranges; any other size is the caller's mistake and throws
// std::invalid_argument), which the machine's cores, at most 16, compare at once; each
// reads its range through positional reads in large blocks and skips equal stretches by
// block compares, and the ranges' records become the section's blocks in file order. The
// streams must be left alone meanwhile; a failed read shows in their ReadError. Every
// offset must fit a record's signed 32-bit field, so the caller refuses files longer than
// 2 GiB.
//
// None once the records pass `max_bytes`: the threads stop at that point, so memory never
// holds much more than `max_bytes` of records.
[[nodiscard]] std::optional<RecordSection> BuildDifferences(
    platform::BinaryStream& modded, platform::BinaryStream& unmodded, std::int64_t max_bytes,
    std::size_t range_bytes = DifferenceRangeBytes);

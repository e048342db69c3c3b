#pragma once

#include "platform/files/BinaryStream.h"
#include "platform/files/MemoryBlock.h"

// The change records of a modded file against its unmodded version, as the word-by-word
// walk gives them: aligned 4-byte words are compared while neither file is at its end,
// each differing word giving (offset, modded word, unmodded word); then, where the
// modded file is the longer one, each nonzero word of its tail gives (offset, word, 0).
// Words beyond the modded file's end give nothing. A file's partial last word reads as
// if filled up with 0 bytes.
//
// Both streams are read once from their start, in large blocks; equal stretches are
// skipped by block compares. Every offset must fit a record's signed 32-bit field, so
// the caller refuses files longer than 2 GiB.
platform::MemoryBlock BuildDifferences(platform::BinaryStream& modded,
                                       platform::BinaryStream& unmodded);

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/files/ByteOrder.h"

// The units a package is made of. A package changes a file word by word: 4 bytes at an
// offset that is a multiple of 4. A section of change records holds one 12-byte record
// per changed word: three little-endian signed 32-bit integers, the word's file offset at
// byte 0, its new value (from the modded file) at byte 4 and its old value (from the
// unmodded file) at byte 8. A "Replace" section holds the whole modded map as words.

inline constexpr std::size_t WordSize = 4;
inline constexpr std::size_t RecordSize = 12;

// A file's length in whole words: a partial last word counts as a whole one, its missing
// bytes as 0.
constexpr std::int64_t WholeWords(std::int64_t length) {
    return (length + 3) / 4 * 4;
}

// The two values of a record.
enum class RecordValue { New, Old };

// Where a value lies in its record.
constexpr std::size_t ValueField(RecordValue which) {
    return which == RecordValue::New ? 4 : 8;
}

// The file offset of the record at `record`; a negative one names no place in the file.
inline std::int32_t RecordOffset(const std::uint8_t* record) {
    return platform::DecodeInt32(record, true);
}

// Writes the record (offset, new word, old word) at `record`; the words are copied as
// they lie in the files.
inline void EncodeRecord(std::uint8_t* record, std::int32_t offset, const std::uint8_t* new_word,
                         const std::uint8_t* old_word) {
    platform::EncodeInt32(offset, record, true);
    std::memcpy(record + ValueField(RecordValue::New), new_word, WordSize);
    std::memcpy(record + ValueField(RecordValue::Old), old_word, WordSize);
}

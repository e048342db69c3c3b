#pragma once

#include <cstdint>
#include <vector>

#include "engine/PackageHeader.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/InPlaceFile.h"

// The change records of a package section: file offset, new value, old value.
enum class RecordValue { New, Old };

// Writes the new or the old value of every record of `section` at the record's file
// offset in `target`, as if one record after the other in package order, so that where
// two records overlap the later one wins; the file grows with 0 bytes where a record lies
// beyond its end. A record with a negative offset names no place in the file and is
// skipped. False when the file could not be grown or written: the words already written
// then get their old bytes back and the file its old length, as far as the disk allows.
bool WriteRecordValues(platform::BinaryStream& package, PackageSection section,
                       platform::InPlaceFile& target, RecordValue which);

// The file offsets of the records of `section`, in package order, leaving out negative
// ones as installing does.
std::vector<std::int32_t> RecordOffsets(platform::BinaryStream& package, PackageSection section);

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ChangeRecord.h"
#include "engine/PackageHeader.h"
#include "engine/Status.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/InPlaceFile.h"

// Writes the new or the old values of one section's records into one file and can take
// them back for as long as it lives: the file can get its bytes back also when a later
// file of the same install fails.
class RecordWriter {
public:
    // Writes the `which` values of `section` of `package`, the file `package_file`, into
    // `target`, the file `name`. Taking back reads the section again, so the package stays
    // open for as long as the writer lives.
    RecordWriter(platform::InPlaceFile& target, platform::FolderItem name,
                 platform::BinaryStream& package, platform::FolderItem package_file,
                 PackageSection section, RecordValue which);
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // Writes the value of every record at the record's file offset, as if one record after
    // the other in package order, so that where two records overlap the later one wins;
    // the file grows with 0 bytes where a record lies beyond its end. A record with a
    // negative offset names no place in the file and is skipped. Fails when the section
    // could not be read from the package, or the target could not be read, grown or
    // written; what was written stays for TakeBack.
    Status Write();
    // Gives the file back the bytes the writes replaced, the last write first, and its
    // length from before them. False when not all of them could be put back (the disk is
    // still full, or the package can no longer be read): each byte then holds its old or
    // its new value, and some differ.
    [[nodiscard]] bool TakeBack();

private:
    class Writer;
    std::unique_ptr<Writer> writer_;
};

// The file offsets of the records of `section`, in package order, leaving out negative
// ones as installing does; a read that fails fails it.
Made<std::vector<std::int32_t>> RecordOffsets(platform::BinaryStream& package,
                                              const platform::FolderItem& package_file,
                                              PackageSection section);

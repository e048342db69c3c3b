/*
 * Reports a failed open as a Status carrying the file and system error, and otherwise hands over a
 * little-endian stream.
 */
#include "engine/OpenForReading.h"

Made<std::unique_ptr<platform::BinaryStream>> OpenForReading(const platform::FolderItem& file) {
    platform::IoResult opened = platform::IoResult::Done();
    auto stream = platform::BinaryStream::Open(file, false, &opened);
    if (!stream) {
        return Status::Of(Status::Failed::Open, file, opened);
    }
    stream->LittleEndian = true;
    return stream;
}

/*
 * Wraps one open descriptor together with a cached length, so that callers can grow, cut, read and
 * write a file in place and get failures back as results. Open and Adopt both end in the
 * constructor, and from then on the object owns the descriptor until Close or the destructor gives
 * it up. Extend, Shrink and Write keep the cached length in step with the file.
 */
#include "platform/files/InPlaceFile.h"

#include <fcntl.h>
#include <algorithm>

namespace platform {

std::unique_ptr<InPlaceFile> InPlaceFile::Open(const FolderItem& file, IoResult* why) {
    OpenedFile opened = OpenRegularFile(file.Path(), O_RDWR);
    if (opened.descriptor < 0) {
        if (why != nullptr) {
            *why = opened.result;
        }
        return nullptr;
    }
    return std::unique_ptr<InPlaceFile>(new InPlaceFile(opened.descriptor, opened.status.length));
}

std::unique_ptr<InPlaceFile> InPlaceFile::Adopt(int descriptor, std::int64_t length) {
    return std::unique_ptr<InPlaceFile>(new InPlaceFile(descriptor, length));
}

InPlaceFile::InPlaceFile(int descriptor, std::int64_t length)
    : descriptor_(descriptor), length_(length) {}

InPlaceFile::~InPlaceFile() {
    static_cast<void>(Close());  // a caller that needs to know closes first
}

IoResult InPlaceFile::Extend(std::int64_t length) {
    if (length <= length_) {
        return IoResult::Done();
    }
    IoResult allocated = AllocateTo(descriptor_, length_, length);
    if (!allocated) {
        // An allocation that failed part of the way may still have grown the file.
        FileStatus status = StatusOf(descriptor_);
        if (status.kind != FileStatus::Kind::Regular || status.length != length_) {
            std::int64_t old_length = length_;
            // Shrink does nothing when asked for the length it believes in, so length_ first takes
            // the grown size, or the requested one when the status is unknown. Growing 100 to 300
            // and failing at 200 sets 200, then cuts to 100; if the cut fails, 200 stays.
            length_ = status.kind == FileStatus::Kind::Regular ? status.length : length;
            static_cast<void>(Shrink(old_length));  // Length() tells where it failed
        }
    } else {
        length_ = length;
    }
    return allocated;
}

IoResult InPlaceFile::Shrink(std::int64_t length) {
    if (length == length_) {
        return IoResult::Done();
    }
    IoResult cut = Truncate(descriptor_, length);
    if (cut) {
        length_ = length;
    }
    return cut;
}

IoResult InPlaceFile::Read(std::int64_t offset, void* destination, std::size_t count) {
    Transferred<std::size_t> read = ReadFully(descriptor_, destination, count, offset);
    // ReadFully reports success with a short count at the end of the file.
    if (read.result && read.count < count) {
        return IoResult::Failed(0);  // the file ended before them
    }
    return read.result;
}

Transferred<std::size_t> InPlaceFile::Write(std::int64_t offset, const void* bytes,
                                            std::size_t count) {
    Transferred<std::size_t> written = WriteFully(descriptor_, bytes, count, offset);
    // Counts a partial write too, and an overwrite never lowers the length: at length 100, 20
    // bytes written at 90 give 110, but 5 leave 100.
    length_ = std::max<std::int64_t>(length_, offset + static_cast<std::int64_t>(written.count));
    return written;
}

IoResult InPlaceFile::Sync() {
    // Qualified, since plain Sync would find this member.
    return platform::Sync(descriptor_);
}

IoResult InPlaceFile::Close() {
    if (descriptor_ < 0) {
        return IoResult::Done();
    }
    IoResult closed = CloseDescriptor(descriptor_);
    // Cleared even after a failed close: the number may soon belong to another file, which a
    // second close would hit.
    descriptor_ = -1;
    return closed;
}

}  // namespace platform

#include "platform/files/InPlaceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/files/PosixIo.h"

namespace platform {

std::unique_ptr<InPlaceFile> InPlaceFile::Open(const FolderItem& file) {
    OpenedFile opened = OpenRegularFile(file.Path(), O_RDWR);
    if (opened.descriptor < 0) {
        return nullptr;
    }
    return std::unique_ptr<InPlaceFile>(new InPlaceFile(opened.descriptor, opened.length));
}

InPlaceFile::InPlaceFile(int descriptor, std::int64_t length)
    : descriptor_(descriptor), length_(length) {}

InPlaceFile::~InPlaceFile() {
    Close();
}

bool InPlaceFile::Extend(std::int64_t length) {
    if (length <= length_) {
        return true;
    }
    if (!AllocateTo(descriptor_, length_, length)) {
        // An allocation that failed half-way may still have grown the file.
        Shrink(length_);
        return false;
    }
    length_ = length;
    return true;
}

bool InPlaceFile::Shrink(std::int64_t length) {
    if (::ftruncate(descriptor_, length) != 0) {
        return false;
    }
    length_ = length;
    return true;
}

bool InPlaceFile::Read(std::int64_t offset, void* destination, std::size_t count) {
    bool error = false;
    return ReadFully(descriptor_, destination, count, offset, error) == count;
}

bool InPlaceFile::Write(std::int64_t offset, const void* bytes, std::size_t count) {
    return WriteFully(descriptor_, bytes, count, offset);
}

bool InPlaceFile::Sync() {
    return ::fsync(descriptor_) == 0;
}

bool InPlaceFile::Close() {
    if (descriptor_ < 0) {
        return true;
    }
    bool closed = ::close(descriptor_) == 0;
    descriptor_ = -1;
    return closed;
}

}  // namespace platform

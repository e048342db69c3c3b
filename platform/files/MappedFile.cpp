#include "platform/files/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

namespace {

std::int64_t page_size() {
    static const std::int64_t size = sysconf(_SC_PAGESIZE);
    return size;
}

// Grows the file from `length` to `new_length`, allocating the blocks up front so that a
// full disk fails here, not later as a fault while writing through the mapping.
bool allocate(int descriptor, std::int64_t length, std::int64_t new_length) {
#ifdef __APPLE__
    fstore_t store{F_ALLOCATEALL, F_PEOFPOSMODE, 0, new_length - length, 0};
    return ::fcntl(descriptor, F_PREALLOCATE, &store) != -1 &&
           ::ftruncate(descriptor, new_length) == 0;
#else
    return ::posix_fallocate(descriptor, length, new_length - length) == 0;
#endif
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::Open(const FolderItem& file) {
    int descriptor = ::open(file.Path().c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<MappedFile>(new MappedFile(descriptor, status.st_size));
}

MappedFile::MappedFile(int descriptor, std::int64_t length)
    : descriptor_(descriptor), length_(length) {}

MappedFile::~MappedFile() {
    Close();
}

bool MappedFile::Extend(std::int64_t length) {
    if (length <= length_) {
        return true;
    }
    if (!allocate(descriptor_, length_, length)) {
        return false;
    }
    length_ = length;
    return true;
}

std::uint8_t* MappedFile::MapWindow(std::int64_t offset, std::size_t count) {
    Unmap();
    auto end = offset + static_cast<std::int64_t>(count);
    if (offset < 0 || end > length_) {
        return nullptr;
    }
    std::int64_t start = offset / WindowSize * WindowSize;
    if (end > start + WindowSize) {  // a word across two windows
        start = offset / page_size() * page_size();
    }
    std::int64_t size = std::min(WindowSize, length_ - start);
    void* mapped = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE,
                          MAP_SHARED, descriptor_, start);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    window_ = static_cast<std::uint8_t*>(mapped);
    window_start_ = start;
    window_end_ = start + size;
    return window_ + (offset - start);
}

void MappedFile::Unmap() {
    if (window_ != nullptr) {
        ::munmap(window_, static_cast<std::size_t>(window_end_ - window_start_));
        window_ = nullptr;
        window_start_ = window_end_ = 0;
    }
}

bool MappedFile::Close() {
    if (descriptor_ < 0) {
        return true;
    }
    Unmap();
    bool closed = ::close(descriptor_) == 0;
    descriptor_ = -1;
    return closed;
}

}  // namespace platform

/*
 * Serves reads from one mapped window that moves on demand, while writes and length changes go
 * through the descriptor. Bytes answers from the current window when it covers the range and
 * otherwise has MapWindow replace it, which ends the life of pointers handed out earlier. The
 * window's bounds are both 0 while nothing is mapped.
 */
#include "platform/files/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/files/PosixIo.h"

namespace platform {

namespace {

std::int64_t page_size() {
    static const std::int64_t size = sysconf(_SC_PAGESIZE);
    return size;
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
    // A window mapped before the growth stays usable; ranges beyond its end miss it and are mapped
    // afresh.
    if (!AllocateTo(descriptor_, length_, length)) {
        // An allocation that failed half-way may still have grown the file.
        Shrink(length_);
        return false;
    }
    length_ = length;
    return true;
}

bool MappedFile::Shrink(std::int64_t length) {
    // Unmapped before the cut, because touching mapped pages beyond the new end of the file would
    // raise SIGBUS. The window is gone even when the cut fails.
    Unmap();
    if (::ftruncate(descriptor_, length) != 0) {
        return false;
    }
    length_ = length;
    return true;
}

bool MappedFile::Write(std::int64_t offset, const void* bytes, std::size_t count) {
    // Leaves length_ alone, so the file must be grown with Extend first.
    return WriteFully(descriptor_, bytes, count, offset);
}

const std::uint8_t* MappedFile::MapWindow(std::int64_t offset, std::size_t count) {
    Unmap();
    auto end = offset + static_cast<std::int64_t>(count);
    if (offset < 0 || end > length_) {
        return nullptr;
    }
    std::int64_t start = offset / WindowSize * WindowSize;
    if (end > start + WindowSize) {  // the bytes cross into the next window
        // mmap needs a page-aligned start. With 4096-byte pages, 100 bytes at 8388600 end past
        // 8388608, so the window starts at 8384512 and the result points 4088 bytes into it.
        start = offset / page_size() * page_size();
    }
    // The last window stops at the end of the file.
    std::int64_t size = std::min(WindowSize, length_ - start);
    void* mapped =
        ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, descriptor_, start);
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
    // Forgotten whatever close answered, so a later call returns true without repeating the
    // failure.
    descriptor_ = -1;
    return closed;
}

}  // namespace platform

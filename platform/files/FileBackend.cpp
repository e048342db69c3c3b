#include "platform/files/FileBackend.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>

#include "platform/files/PosixIo.h"

namespace platform {

std::unique_ptr<FileBackend> FileBackend::Open(const std::filesystem::path& path, int flags) {
    OpenedFile file = OpenRegularFile(path, flags);
    if (file.descriptor < 0) {
        return nullptr;
    }
    bool writeable = (flags & O_ACCMODE) != O_RDONLY;
    return std::unique_ptr<FileBackend>(new FileBackend(file.descriptor, file.length, writeable));
}

FileBackend::FileBackend(int fd, std::int64_t length, bool writeable)
    : fd_(fd), writeable_(writeable), length_(length) {}

FileBackend::~FileBackend() {
    Close();
}

bool FileBackend::Close() {
    if (fd_ >= 0) {
        Flush();
        if (::close(fd_) != 0) {
            failed_ = true;
        }
        fd_ = -1;
        windowLoaded_ = false;
    }
    return !failed_;
}

std::size_t FileBackend::ReadAt(std::int64_t position, void* destination, std::size_t count) {
    if (count == 0) {
        return 0;  // an empty read may come with no destination at all
    }
    std::int64_t windowEnd = windowStart_ + static_cast<std::int64_t>(windowLength_);
    if (WindowHolds(position) && position + static_cast<std::int64_t>(count) <= windowEnd) {
        std::memcpy(destination, window_.get() + (position - windowStart_), count);
        return count;
    }
    if (fd_ < 0 || position >= length_) {
        return 0;
    }
    count = static_cast<std::size_t>(std::min<std::int64_t>(count, length_ - position));
    if (count >= kWindowSize) {
        Flush();
        return ReadUnbuffered(position, destination, count);
    }
    auto* bytes = static_cast<std::uint8_t*>(destination);
    std::size_t done = 0;
    while (done < count) {
        if (!WindowHolds(position + done)) {
            LoadWindow(position + done);
            if (!WindowHolds(position + done)) {
                break;
            }
        }
        std::size_t offset = static_cast<std::size_t>(position + done - windowStart_);
        std::size_t chunk = std::min(count - done, windowLength_ - offset);
        std::memcpy(bytes + done, window_.get() + offset, chunk);
        done += chunk;
    }
    return done;
}

std::size_t FileBackend::ReadUnbuffered(std::int64_t position, void* destination,
                                        std::size_t count) {
    if (fd_ < 0 || position >= length_) {
        return 0;
    }
    count = static_cast<std::size_t>(std::min<std::int64_t>(count, length_ - position));
    bool error = false;
    std::size_t read = ReadFully(fd_, destination, count, position, error);
    if (error || read < count) {
        readFailed_ = true;
    }
    return read;
}

void FileBackend::WriteAt(std::int64_t position, const void* source, std::size_t count) {
    if (fd_ < 0 || !writeable_) {
        failed_ = true;
        return;
    }
    if (count == 0) {
        return;
    }
    if (count >= kWindowSize) {
        Flush();
        windowLoaded_ = false;
        if (!WriteFully(fd_, source, count, position)) {
            failed_ = true;
        }
    } else {
        WriteIntoWindow(position, static_cast<const std::uint8_t*>(source), count);
    }
    length_ = std::max<std::int64_t>(length_, position + static_cast<std::int64_t>(count));
}

void FileBackend::WriteIntoWindow(std::int64_t position, const std::uint8_t* source,
                                  std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        std::int64_t at = position + static_cast<std::int64_t>(done);
        if (!windowLoaded_ || at < windowStart_ ||
            at >= windowStart_ + static_cast<std::int64_t>(kWindowSize)) {
            LoadWindow(at);
            if (!windowLoaded_) {
                failed_ = true;
                return;
            }
        }
        std::size_t offset = static_cast<std::size_t>(at - windowStart_);
        std::size_t chunk = std::min(count - done, kWindowSize - offset);
        std::size_t begin = std::min(offset, windowLength_);
        // A window with a gap before `offset` reaches the end of the file, so the gap
        // lies beyond the end and becomes zero bytes.
        std::memset(window_.get() + begin, 0, offset - begin);
        std::memcpy(window_.get() + offset, source + done, chunk);
        bool wasClean = dirtyBegin_ == dirtyEnd_;
        dirtyBegin_ = wasClean ? begin : std::min(dirtyBegin_, begin);
        dirtyEnd_ = std::max(dirtyEnd_, offset + chunk);
        windowLength_ = std::max(windowLength_, offset + chunk);
        done += chunk;
    }
}

bool FileBackend::WindowHolds(std::int64_t position) const {
    return windowLoaded_ && position >= windowStart_ &&
           position < windowStart_ + static_cast<std::int64_t>(windowLength_);
}

void FileBackend::LoadWindow(std::int64_t position) {
    Flush();
    if (!window_) {
        // Left uninitialized, as only the bytes read into it are ever looked at.
        window_.reset(new std::uint8_t[kWindowSize]);
    }
    windowStart_ = position - position % static_cast<std::int64_t>(kWindowSize);
    // Asking for no more than the file holds spares the read that would only find its
    // end: a small file is read with one call.
    auto expected =
        static_cast<std::size_t>(std::clamp<std::int64_t>(length_ - windowStart_, 0, kWindowSize));
    bool error = false;
    windowLength_ =
        expected == 0 ? 0 : ReadFully(fd_, window_.get(), expected, windowStart_, error);
    if (error || windowLength_ < expected) {
        readFailed_ = true;
    }
    // After a failed read the window must not pass for the end of the file.
    windowLoaded_ = !error;
    if (error) {
        windowLength_ = 0;
    }
}

void FileBackend::Flush() {
    if (dirtyBegin_ == dirtyEnd_) {
        return;
    }
    if (!WriteFully(fd_, window_.get() + dirtyBegin_, dirtyEnd_ - dirtyBegin_,
                    windowStart_ + static_cast<std::int64_t>(dirtyBegin_))) {
        failed_ = true;
    }
    dirtyBegin_ = dirtyEnd_ = 0;
}

}  // namespace platform

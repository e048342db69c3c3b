/*
 * Moves bytes between callers and a file through one cached window, aligned to its own size, that
 * also holds writes not yet in the file. Small transfers loop over windows, and LoadWindow flushes
 * the old one before it loads the next. Large transfers bypass the window, so they flush it first
 * to keep file order. Failures do not interrupt the caller: the first read failure and the first
 * write failure are kept apart, for ReadResult and Close to report.
 */
#include "platform/files/FileBackend.h"

#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/PosixIo.h"

namespace platform {

std::unique_ptr<FileBackend> FileBackend::Open(const std::filesystem::path& path, int flags,
                                               IoResult* why) {
    OpenedFile file = OpenRegularFile(path, flags);
    if (file.descriptor < 0) {
        if (why != nullptr) {
            *why = file.result;
        }
        return nullptr;
    }
    // The access mode is a field inside the flags, so it is masked out first: O_RDWR | O_CREAT
    // compares as O_RDWR.
    bool writeable = (flags & O_ACCMODE) != O_RDONLY;
    return std::unique_ptr<FileBackend>(
        new FileBackend(file.descriptor, file.status.length, writeable));
}

FileBackend::FileBackend(int fd, std::int64_t length, bool writeable)
    : fd_(fd), writeable_(writeable), length_(length) {}

FileBackend::~FileBackend() {
    static_cast<void>(Close());  // the stream's owner closes first where it needs to know
}

IoResult FileBackend::Close() {
    // A second call skips the work and returns the same recorded result. The flush needs the
    // descriptor, so it comes before the close, whose own failure counts as a lost write.
    if (fd_ >= 0) {
        Flush();
        NoteWrite(CloseDescriptor(fd_));
        fd_ = -1;
        // ReadAt looks in the window before it looks at the descriptor, so a window left loaded
        // would still answer after closing.
        windowLoaded_ = false;
    }
    return writeFailure_;
}

IoResult FileBackend::ReadResult() const {
    int failure = readFailure_.load();
    return failure == kNoReadFailure ? IoResult::Done() : IoResult::Failed(failure);
}

void FileBackend::NoteRead(const Transferred<std::size_t>& read, std::size_t expected) {
    if (read.result && read.count >= expected) {
        return;
    }
    int failure = kNoReadFailure;
    // The exchange succeeds only while the sentinel is there, so the first failure wins even
    // between threads. A short read without an error stores 0, which is why the sentinel is not 0.
    readFailure_.compare_exchange_strong(failure, read.result.error());
}

void FileBackend::NoteWrite(IoResult written) {
    if (writeFailure_ && !written) {
        writeFailure_ = written;
    }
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
    // The size is compared after clamping: in a file of 100000 bytes, 200000 asked for at 60000
    // become 40000. These go through the window as 5536 bytes up to 65536, then 34464 from the
    // next one.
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
                // The file proved shorter than length_ or the read failed; loading again would
                // loop forever.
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

// Changes no member but the atomic readFailure_, which lets several threads call it at once.
std::size_t FileBackend::ReadUnbuffered(std::int64_t position, void* destination,
                                        std::size_t count) {
    if (fd_ < 0 || position >= length_) {
        return 0;
    }
    count = static_cast<std::size_t>(std::min<std::int64_t>(count, length_ - position));
    Transferred<std::size_t> read = ReadFully(fd_, destination, count, position);
    NoteRead(read, count);
    return read.count;
}

void FileBackend::WriteAt(std::int64_t position, const void* source, std::size_t count) {
    if (fd_ < 0 || !writeable_) {
        NoteWrite(IoResult::Failed(EBADF));  // what writing a descriptor open for reading gives
        return;
    }
    // An empty write far past the end must not extend the length.
    if (count == 0) {
        return;
    }
    if (count >= kWindowSize) {
        Flush();
        // The window may overlap the range written directly and would then hold old bytes.
        windowLoaded_ = false;
        NoteWrite(WriteFully(fd_, source, count, position).result);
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
        // Tests the window's full size, not its valid length as WindowHolds does, because a write
        // may append behind the valid bytes.
        if (!windowLoaded_ || at < windowStart_ ||
            at >= windowStart_ + static_cast<std::int64_t>(kWindowSize)) {
            LoadWindow(at);
            if (!windowLoaded_) {
                NoteWrite(ReadResult());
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
        // A clean range is 0 to 0, and taking the minimum with that would always start at 0. With
        // 10 valid bytes, 4 written at offset 20 make 10 to 24 dirty, gap included.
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
    // Must come first: the dirty offsets count from the old windowStart_, and the load overwrites
    // the buffer.
    Flush();
    if (!window_) {
        // Left uninitialized, as only the bytes read into it are ever looked at.
        window_.reset(new std::uint8_t[kWindowSize]);
    }
    // Rounds down to a multiple of the window size: 70000 gives 65536.
    windowStart_ = position - position % static_cast<std::int64_t>(kWindowSize);
    // Asking for no more than the file holds spares the read that would only find its
    // end: a small file is read with one call.
    auto expected =
        static_cast<std::size_t>(std::clamp<std::int64_t>(length_ - windowStart_, 0, kWindowSize));
    Transferred<std::size_t> read = expected == 0
                                        ? Transferred<std::size_t>{}
                                        : ReadFully(fd_, window_.get(), expected, windowStart_);
    NoteRead(read, expected);
    windowLength_ = read.count;
    // After a failed read the window must not pass for the end of the file.
    windowLoaded_ = read.result.ok();
    if (!read.result) {
        windowLength_ = 0;
    }
}

void FileBackend::Flush() {
    if (dirtyBegin_ == dirtyEnd_) {
        return;
    }
    NoteWrite(WriteFully(fd_, window_.get() + dirtyBegin_, dirtyEnd_ - dirtyBegin_,
                         windowStart_ + static_cast<std::int64_t>(dirtyBegin_))
                  .result);
    // Cleared after a failed write too, so those bytes are not tried again; writeFailure_
    // remembers the loss.
    dirtyBegin_ = dirtyEnd_ = 0;
}

}  // namespace platform

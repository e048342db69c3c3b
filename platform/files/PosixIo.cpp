#include "platform/files/PosixIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>

namespace platform {

namespace {

std::atomic<std::int64_t> writes{0};
std::atomic<std::int64_t> failing_write{0};
std::atomic<bool> failure_lasts{false};

// Counts one write; true when the seam makes it fail, with errno set as a full disk does.
bool disk_full_now() {
    std::int64_t number = ++writes;
    std::int64_t first = failing_write.load();
    bool full = first > 0 && (number == first || (number > first && failure_lasts.load()));
    if (full) {
        errno = ENOSPC;
    }
    return full;
}

}  // namespace

OpenedFile OpenRegularFile(const std::filesystem::path& path, int flags) {
    // Without O_NONBLOCK, opening a FIFO would wait for its other end for ever.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        return {};
    }
    struct stat status {};
    int mode = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || mode == -1 ||
        ::fcntl(fd, F_SETFL, mode & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return {};
    }
    return {fd, static_cast<std::int64_t>(status.st_size), status.st_dev, status.st_ino};
}

std::size_t ReadFully(int fd, void* destination, std::size_t count, std::int64_t offset,
                      bool& error) {
    auto* bytes = static_cast<char*>(destination);
    std::size_t done = 0;
    error = false;
    while (done < count) {
        ssize_t got = ::pread(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            error = got < 0;
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool WriteFully(int fd, const void* source, std::size_t count, std::int64_t offset) {
    if (disk_full_now()) {
        return false;
    }
    const auto* bytes = static_cast<const char*>(source);
    std::size_t done = 0;
    while (done < count) {
        ssize_t put = ::pwrite(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool AllocateTo(int fd, std::int64_t length, std::int64_t new_length) {
    if (disk_full_now()) {
        // An allocation that runs out of space half-way (posix_fallocate falls back to
        // writing where the file system cannot allocate) may leave the file grown.
        if (::ftruncate(fd, length + (new_length - length) / 2) == 0) {
            errno = ENOSPC;
        }
        return false;
    }
#ifdef __APPLE__
    fstore_t store{F_ALLOCATEALL, F_PEOFPOSMODE, 0, new_length - length, 0};
    return ::fcntl(fd, F_PREALLOCATE, &store) != -1 && ::ftruncate(fd, new_length) == 0;
#else
    int error = ::posix_fallocate(fd, length, new_length - length);
    errno = error;
    return error == 0;
#endif
}

void StartWriteback([[maybe_unused]] int fd, [[maybe_unused]] std::int64_t offset,
                    [[maybe_unused]] std::int64_t count) {
#ifdef __linux__
    ::sync_file_range(fd, offset, count, SYNC_FILE_RANGE_WRITE);
#endif
}

void SimulateFullDisk(std::int64_t n, bool lasting) {
    failure_lasts = lasting;
    failing_write = n;
    writes = 0;
}

std::int64_t WritesCounted() {
    return writes.load();
}

}  // namespace platform

#include "platform/files/PosixIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

std::atomic<std::int64_t> writes{0};
std::atomic<std::int64_t> failing_write{0};
std::atomic<bool> failure_lasts{false};
std::atomic<bool> separate_file_systems{false};
std::atomic<int> closes_underway{0};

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

// Whether the seam puts the two paths on different file systems.
bool on_separate_file_systems(const std::filesystem::path& a, const std::filesystem::path& b) {
    bool separate = separate_file_systems.load() && a.parent_path() != b.parent_path();
    if (separate) {
        errno = EXDEV;
    }
    return separate;
}

constexpr std::size_t kCopyBuffer = 1 << 20;

std::int64_t copy_through_buffer(int source, std::int64_t source_offset, int target,
                                 std::int64_t target_offset, std::int64_t count, bool& error) {
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::int64_t>(count, kCopyBuffer)));
    std::int64_t done = 0;
    error = false;
    while (done < count) {
        auto chunk = static_cast<std::size_t>(
            std::min<std::int64_t>(count - done, static_cast<std::int64_t>(buffer.size())));
        std::size_t got = ReadFully(source, buffer.data(), chunk, source_offset + done, error);
        if (error || got == 0) {
            break;
        }
        if (!WriteFully(target, buffer.data(), got, target_offset + done)) {
            error = true;
            break;
        }
        done += static_cast<std::int64_t>(got);
    }
    return done;
}

#ifdef __linux__
// What copy_file_range answers when it cannot copy between these two files at all: they
// lie on different file systems (before Linux 5.3, or of different kinds), the kernel is
// too old, or the file system has no copy of its own.
bool copy_refused(int error) {
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

// The kernel's copy; -1 with errno set when it failed.
ssize_t copy_in_kernel(int source, std::int64_t source_offset, int target,
                       std::int64_t target_offset, std::int64_t count) {
    if (separate_file_systems.load()) {
        errno = EXDEV;
        return -1;
    }
    if (disk_full_now()) {
        return -1;
    }
    auto from = static_cast<loff_t>(source_offset);
    auto to = static_cast<loff_t>(target_offset);
    return ::copy_file_range(source, &from, target, &to, static_cast<std::size_t>(count), 0);
}
#endif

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

std::int64_t CopyFully(int source, std::int64_t source_offset, int target,
                       std::int64_t target_offset, std::int64_t count, bool& error) {
    std::int64_t done = 0;
    error = false;
#ifdef __linux__
    while (done < count) {
        ssize_t copied = copy_in_kernel(source, source_offset + done, target, target_offset + done,
                                        count - done);
        if (copied < 0 && errno == EINTR) {
            continue;
        }
        if (copied < 0 && copy_refused(errno)) {
            break;  // the rest goes through a buffer
        }
        if (copied < 0) {
            error = true;
            return done;
        }
        if (copied == 0) {
            return done;  // the end of the source
        }
        done += copied;
    }
#endif
    return done + copy_through_buffer(source, source_offset + done, target, target_offset + done,
                                      count - done, error);
}

bool LinkFile(const std::filesystem::path& file, const std::filesystem::path& name) {
    if (on_separate_file_systems(file, name) || disk_full_now()) {
        return false;
    }
    return ::linkat(AT_FDCWD, file.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (on_separate_file_systems(from, to) || disk_full_now()) {
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void CloseFile(int fd) {
    constexpr off_t kLarge = 16 << 20;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && status.st_nlink == 0 && status.st_size >= kLarge) {
        ++closes_underway;
        try {
            std::thread([fd] {
                ::close(fd);
                --closes_underway;
            }).detach();
            return;
        } catch (const std::system_error&) {
            --closes_underway;  // no thread to spare: the caller waits after all
        }
    }
    ::close(fd);
}

int ClosesUnderway() {
    return closes_underway.load();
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

void SimulateSeparateFileSystems(bool separate) {
    separate_file_systems = separate;
}

}  // namespace platform

#include "platform/files/PosixIo.h"

#include <unistd.h>
#include <cerrno>

namespace platform {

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

}  // namespace platform

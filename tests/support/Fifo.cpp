/*
 * Makes a FIFO and runs a watchdog thread that frees an open stuck on it. Blocked() sets a flag
 * under the mutex, wakes the thread and joins it; the watchdog waits on the same flag, so a stop
 * within five seconds leaves blocked_ false.
 */
#include "tests/support/Fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testing_support {

namespace {

constexpr std::chrono::seconds kPatience{5};
constexpr std::chrono::milliseconds kRetry{20};

}  // namespace

FifoGuard::FifoGuard(const platform::FolderItem& file) : file_(file) {
    if (::mkfifo(file_.Path().c_str(), 0666) != 0) {
        throw std::runtime_error("cannot make a FIFO at " + file_.AbsolutePath());
    }
    watchdog_ = std::thread([this] { watch(); });
}

FifoGuard::~FifoGuard() {
    Blocked();
    ::unlink(file_.Path().c_str());
}

bool FifoGuard::Blocked() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    // The destructor calls Blocked() again, when the thread may already be joined. After the join
    // blocked_ can be read without the lock.
    if (watchdog_.joinable()) {
        watchdog_.join();
    }
    return blocked_;
}

void FifoGuard::watch() {
    std::unique_lock lock(mutex_);
    if (stop_.wait_for(lock, kPatience, [this] { return stopping_; })) {
        return;
    }
    blocked_ = true;
    // Opened for reading and writing, the FIFO lets an open of either kind go on; closed
    // at once, it reads as empty.
    do {
        // Unlocked around the open, so that Blocked() can set stopping_ meanwhile.
        lock.unlock();
        int fd = ::open(file_.Path().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        }
        lock.lock();
    } while (!stop_.wait_for(lock, kRetry, [this] { return stopping_; }));
}

}  // namespace testing_support

#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/files/FolderItem.h"

namespace testing_support {

// A FIFO at `file` while the guard lives, for a test of code that must not wait on one.
// Opening a FIFO waits for its other end to be opened; when the code under test has not
// called Blocked() within a few seconds, the guard opens the FIFO itself, again and again,
// so that a waiting open carries on, and Blocked() says true: a fault fails the test
// instead of hanging it.
class FifoGuard {
public:
    explicit FifoGuard(const platform::FolderItem& file);
    ~FifoGuard();
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    // Stops watching; true when the guard had to step in.
    bool Blocked();

private:
    void watch();

    platform::FolderItem file_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    bool blocked_ = false;
    std::thread watchdog_;
};

}  // namespace testing_support

#pragma once

#include "platform/threads/RunOnThreads.h"

namespace testing_support {

// While it lives, the system grants `granted` more threads and then refuses every start.
class ThreadLimit {
public:
    explicit ThreadLimit(int granted) { platform::SimulateThreadLimit(granted); }
    ~ThreadLimit() { platform::SimulateThreadLimit(-1); }
    ThreadLimit(const ThreadLimit&) = delete;
    ThreadLimit& operator=(const ThreadLimit&) = delete;
};

}  // namespace testing_support

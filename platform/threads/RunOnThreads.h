#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <thread>

namespace platform {

// The threads worth giving `tasks` separate pieces of work: one per core, no more than
// `most` nor than there are tasks (a thread without one would only cost its start), and
// at least one.
unsigned ThreadsFor(std::size_t tasks, unsigned most);

// Starts a thread that runs `body`; none where the system grants no thread. Starting one
// throws std::system_error when the system refuses, or std::bad_alloc when not even the
// thread's state can be had: both mean that the caller does the work itself.
std::optional<std::thread> StartThread(const std::function<void()>& body);

// Runs `work` on the calling thread and on up to `count` - 1 more at once, and returns
// when all have ended. Where the system grants fewer threads, fewer run, down to the
// calling one alone: so each run of `work` takes pieces from a pool the runs share until
// none is left. Once all have ended, the first error any run raised is rethrown; `stop`,
// called on the thread of that error, makes the other runs end early.
void RunOnThreads(unsigned count, const std::function<void()>& work,
                  const std::function<void()>& stop = {});

// A test seam for a system that grants no more threads: once `granted` more threads have
// started, every further start fails as it does when the system refuses one. A negative
// `granted` disarms the seam.
void SimulateThreadLimit(int granted);

}  // namespace platform

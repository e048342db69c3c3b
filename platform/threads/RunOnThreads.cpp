/*
 * Runs one piece of work on the calling thread and on helpers, making do with fewer helpers where
 * a start fails. RunOnThreads wraps the work so that its errors stay inside the thread, starts
 * helpers through StartThread, takes part itself, joins them and rethrows the first error. A
 * process-wide counter lets a test make starts fail.
 */
#include "platform/threads/RunOnThreads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

std::atomic<int> threads_granted{-1};

// Whether the test seam refuses the next thread; counts one granted thread otherwise.
bool seam_refuses() {
    int granted = threads_granted.load();
    while (granted >= 0) {
        if (granted == 0) {
            return true;
        }
        // A failed exchange reloads `granted` and the loop decides again, so two threads cannot
        // both take the last grant.
        if (threads_granted.compare_exchange_weak(granted, granted - 1)) {
            return false;
        }
    }
    return false;
}

}  // namespace

std::optional<std::thread> StartThread(const std::function<void()>& body) {
    try {
        if (seam_refuses()) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                    "no thread granted");
        }
        return std::thread(body);
    } catch (const std::system_error&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

unsigned ThreadsFor(std::size_t tasks, unsigned most) {
    unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    // With 8 cores, `most` 4 and 3 tasks this gives 3; with 0 tasks it gives 1.
    return static_cast<unsigned>(
        std::min<std::size_t>({cores, std::max(most, 1u), std::max<std::size_t>(tasks, 1)}));
}

void RunOnThreads(unsigned count, const std::function<void()>& work,
                  const std::function<void()>& stop) {
    std::mutex mutex;
    std::exception_ptr first_error;
    std::function<void()> guarded = [&] {
        try {
            work();
        } catch (...) {
            std::unique_lock lock(mutex);
            if (first_error) {
                return;
            }
            first_error = std::current_exception();
            // Released first, so that another failing run need not wait for `stop` to finish.
            lock.unlock();
            if (stop) {
                stop();
            }
        }
    };
    std::vector<std::thread> helpers;
    // Reserved before any start: a reallocation that threw later would destroy joinable threads,
    // which ends the program.
    helpers.reserve(count > 1 ? count - 1 : 0);
    // Where a thread cannot start, the threads started so far do all the work.
    for (unsigned started = 1; started < count; ++started) {
        std::optional<std::thread> helper = StartThread(guarded);
        if (!helper) {
            break;
        }
        helpers.push_back(std::move(*helper));
    }
    guarded();
    for (std::thread& helper : helpers) {
        helper.join();
    }
    if (first_error) {
        std::rethrow_exception(first_error);
    }
}

void SimulateThreadLimit(int granted) {
    threads_granted = granted;
}

}  // namespace platform

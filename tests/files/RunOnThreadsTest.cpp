#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/threads/RunOnThreads.h"
#include "tests/support/ThreadLimit.h"

using platform::RunOnThreads;
using testing_support::ThreadLimit;

namespace {

// Each run of the work takes pieces from one pool, as the helper's users do.
struct Pool {
    static constexpr std::size_t Pieces = 1000;
    std::atomic<std::size_t> next{0};
    std::vector<int> done = std::vector<int>(Pieces, 0);
    std::mutex mutex;
    std::set<std::thread::id> threads;

    void work() {
        {
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        }
        for (std::size_t piece; (piece = next++) < Pieces;) {
            ++done[piece];
        }
    }
};

// However many threads the system grants, every piece is done once, and the work runs on
// the calling thread and on as many more as were granted, up to the count asked for.
TEST(RunOnThreadsTest, FallsBackToTheThreadsTheSystemGrants) {
    struct Case {
        int granted;  // negative: as many as asked for
        unsigned count;
        std::size_t threads;
    };
    const Case cases[] = {{-1, 4, 4}, {-1, 1, 1}, {-1, 0, 1}, {2, 4, 3}, {0, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.granted << " granted, " << c.count << " asked");
        ThreadLimit limit(c.granted);
        Pool pool;
        RunOnThreads(c.count, [&] { pool.work(); });
        EXPECT_EQ(pool.done, std::vector<int>(Pool::Pieces, 1));
        EXPECT_EQ(pool.threads.size(), c.threads);
        EXPECT_EQ(pool.threads.count(std::this_thread::get_id()), 1u);
    }
}

// The first error is rethrown only once every run has ended; `stop` is called once, so
// that the runs still going can end early.
TEST(RunOnThreadsTest, RethrowsTheFirstErrorOnceAllHaveEnded) {
    for (int granted : {-1, 0}) {
        SCOPED_TRACE(granted);
        ThreadLimit limit(granted);
        std::atomic<int> runs{0}, ended{0}, stops{0};
        std::atomic<bool> stopped{false};
        auto work = [&] {
            const bool first = runs++ == 0;
            struct Ends {
                std::atomic<int>& ended;
                ~Ends() { ++ended; }
            } ends{ended};
            if (first) {
                throw std::runtime_error("first");
            }
            while (!stopped) {
                std::this_thread::yield();
            }
            throw std::runtime_error("later");
        };
        std::string caught;
        try {
            RunOnThreads(4, work, [&] {
                ++stops;
                stopped = true;
            });
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
        EXPECT_EQ(caught, "first");
        EXPECT_EQ(ended.load(), runs.load());
        EXPECT_EQ(runs.load(), granted < 0 ? 4 : 1);
        EXPECT_EQ(stops.load(), 1);
    }
}

TEST(RunOnThreadsTest, ThreadsForStaysWithinTheTasksAndTheCap) {
    EXPECT_EQ(platform::ThreadsFor(0, 8), 1u);
    EXPECT_EQ(platform::ThreadsFor(1, 8), 1u);
    EXPECT_LE(platform::ThreadsFor(3, 8), 3u);
    EXPECT_LE(platform::ThreadsFor(1000, 2), 2u);
    EXPECT_GE(platform::ThreadsFor(1000, 2), 1u);
}

}  // namespace

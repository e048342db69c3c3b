#pragma once

#include <sys/types.h>

#include <functional>

namespace testing_support {

// Whether a test may fork and go on in the child: ThreadSanitizer's runtime does not
// survive that, so such tests skip under it.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool CanFork = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool CanFork = false;
#else
inline constexpr bool CanFork = true;
#endif
#else
inline constexpr bool CanFork = true;
#endif

// A forked child process that runs `work` and ends with its result as its exit status,
// without running the test program's exit handlers.
class Child {
public:
    explicit Child(const std::function<int()>& work);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Waits for the child; its exit status, or -1 when it ended otherwise.
    int Wait();

private:
    pid_t pid_;
};

// Lets children start together: each calls Pass, which returns once every child that
// holds the gate has come to it and the parent has called Open.
class Gate {
public:
    Gate();
    ~Gate();
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    void Pass();
    void Open();

private:
    int read_end_;
    int write_end_;
};

}  // namespace testing_support

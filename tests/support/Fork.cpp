/*
 * Runs work in forked children and lines them up on a pipe to which nothing is written: closing
 * its write ends is the signal.
 */
#include "tests/support/Fork.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace testing_support {

Child::Child(const std::function<int()>& work) : pid_(::fork()) {
    if (pid_ == 0) {
        ::_exit(work());
    }
}

Child::~Child() {
    Wait();
}

int Child::Wait() {
    if (pid_ <= 0) {
        return -1;
    }
    int status = 0;
    pid_t waited = ::waitpid(pid_, &status, 0);
    // Forgotten after the wait, so that the destructor's Wait() returns at once.
    pid_ = -1;
    return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Gate::Gate() {
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0) {
        std::abort();
    }
    read_end_ = ends[0];
    write_end_ = ends[1];
}

Gate::~Gate() {
    Open();
    ::close(read_end_);
}

// The read ends once no write end is open any more: the parent's and every child's.
void Gate::Pass() {
    // Without this the caller's own write end would keep its read from ever ending.
    Open();
    char byte = 0;
    while (::read(read_end_, &byte, 1) > 0) {
    }
}

void Gate::Open() {
    if (write_end_ >= 0) {
        ::close(write_end_);
        write_end_ = -1;
    }
}

}  // namespace testing_support

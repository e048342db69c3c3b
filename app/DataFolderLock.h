#pragma once

#include <memory>

#include "platform/files/FileLock.h"

namespace quarvelt {

// Keeps a second copy of the program away from the Data folder while this one runs:
// two copies installing into one map, or writing one library, would lose each other's
// changes. The lock is the kernel's, an exclusive lock on the file "Data/.quarvelt.lock"
// (DataFolderLockFile), so it ends with its process however that ends, and what the file
// holds never matters. Where no lock file can be had, nothing protects the Data folder:
// the program must not run then. A file system that offers no locks at all counts as held.
class DataFolderLock {
public:
    enum class State {
        Held,               // this copy holds the lock until the object goes
        HeldByAnotherCopy,  // a copy of the program that is still running holds it
        Unusable,           // no lock can be had there: error() says why
    };

    DataFolderLock();  // tries to take the lock, without waiting
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    State state() const { return state_; }
    // The system's error number of why the lock file cannot serve, such as EACCES.
    int error() const { return why_.error(); }

private:
    std::unique_ptr<platform::FileLock> lock_;
    State state_ = State::Unusable;
    platform::IoResult why_ = platform::IoResult::Done();
};

}  // namespace quarvelt

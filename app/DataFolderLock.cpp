#include "app/DataFolderLock.h"

#include "engine/DataFolder.h"

namespace quarvelt {

DataFolderLock::DataFolderLock() {
    lock_ = platform::FileLock::OpenOrCreate(DataFolderLockFile(), why_);
    if (!lock_) {
        return;
    }
    // A file system without locks (some network shares) keeps no copy out, and refusing
    // to run there would leave the program unusable: the lock counts as held there, as
    // maps on such a file system still get their writes.
    state_ = lock_->Lock() ? State::Held : State::HeldByAnotherCopy;
}

}  // namespace quarvelt

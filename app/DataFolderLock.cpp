#include "app/DataFolderLock.h"

namespace quarvelt {

platform::FolderItem DataFolderLock::File() {
    return platform::ApplicationFolder().Child("Data").Child(".quarvelt.lock");
}

DataFolderLock::DataFolderLock() {
    lock_ = platform::FileLock::OpenOrCreate(File(), why_);
    if (!lock_) {
        return;
    }
    // A file system without locks (some network shares) keeps no copy out, and refusing
    // to run there would leave the program unusable: the lock counts as held there, as
    // maps on such a file system still get their writes.
    state_ = lock_->Lock() ? State::Held : State::HeldByAnotherCopy;
}

}  // namespace quarvelt

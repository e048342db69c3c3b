#include "app/DataFolderLock.h"

namespace quarvelt {

platform::FolderItem DataFolderLock::File() {
    return platform::ApplicationFolder().Child("Data").Child(".quarvelt.lock");
}

DataFolderLock::DataFolderLock() {
    lock_ = platform::FileLock::OpenOrCreate(File(), error_);
    if (!lock_) {
        return;
    }
    switch (lock_->TryLock(platform::LockKind::Exclusive, error_)) {
        case platform::LockResult::Taken:
            state_ = State::Held;
            break;
        case platform::LockResult::HeldElsewhere:
            state_ = State::HeldByAnotherCopy;
            break;
        case platform::LockResult::Failed:
            // A file system without locks (some network shares) keeps no copy out, and
            // refusing to run there would leave the program unusable: it runs, as maps
            // on such a file system still get their writes.
            state_ = State::Held;
            break;
    }
}

}  // namespace quarvelt

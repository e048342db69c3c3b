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
            // A file system without locks: no other copy would be kept out either.
            state_ = State::Unusable;
            break;
    }
}

}  // namespace quarvelt

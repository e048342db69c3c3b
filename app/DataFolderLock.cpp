#include "app/DataFolderLock.h"

#include <QLockFile>
#include <QString>

namespace quarvelt {

platform::FolderItem DataFolderLock::File() {
    return platform::ApplicationFolder().Child("Data").Child(".quarvelt.lock");
}

DataFolderLock::DataFolderLock()
    : file_(std::make_unique<QLockFile>(QString::fromStdString(File().AbsolutePath()))) {
    // A lock is stale only once its process has ended, however long ago it was taken:
    // a copy may well run for hours.
    file_->setStaleLockTime(0);
    heldByAnotherCopy_ = !file_->tryLock(0) && file_->error() == QLockFile::LockFailedError;
}

DataFolderLock::~DataFolderLock() = default;

}  // namespace quarvelt

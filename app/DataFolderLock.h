#pragma once

#include <memory>

#include "platform/files/FolderItem.h"

class QLockFile;

namespace quarvelt {

// Keeps a second copy of the program away from the Data folder while this one runs:
// two copies installing into one map, or writing one library, would lose each other's
// changes. The lock is a file in Data; one left behind by a process that has ended is
// taken over. Without a Data folder, or with one that cannot be written, no lock can be
// made and the run goes on without it.
class DataFolderLock {
public:
    DataFolderLock();   // takes the lock
    ~DataFolderLock();  // releases it
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Whether a copy of the program that is still running holds the lock.
    bool HeldByAnotherCopy() const { return heldByAnotherCopy_; }

    // The lock file, "Data/.quarvelt.lock" in the application's folder.
    static platform::FolderItem File();

private:
    std::unique_ptr<QLockFile> file_;
    bool heldByAnotherCopy_ = false;
};

}  // namespace quarvelt

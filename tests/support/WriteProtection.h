#pragma once

#include <filesystem>

#include "platform/files/FolderItem.h"

namespace testing_support {

// Makes a file or folder unwritable while the guard lives: its write permissions go, and
// for root, whom permissions do not stop, it is made immutable too where the file system
// has that flag. Refusal() says whether that took.
class WriteProtection {
public:
    explicit WriteProtection(const platform::FolderItem& item);
    ~WriteProtection();
    WriteProtection(const WriteProtection&) = delete;
    WriteProtection& operator=(const WriteProtection&) = delete;

    // The system's error for opening the file to write, or for making a file in the
    // folder (EACCES, EPERM); 0 when that works after all.
    int Refusal() const { return refusal_; }

private:
    int tryWriting() const;

    platform::FolderItem item_;
    std::filesystem::perms permissions_;
    bool immutable_ = false;
    int refusal_ = 0;
};

}  // namespace testing_support

#pragma once

#include "platform/files/FolderItem.h"

// The engine finds its Data folders beside the program: while a case runs, the program's
// folder is one of the benchmark's, and the other cases keep theirs.
class ProgramFolder {
public:
    explicit ProgramFolder(const platform::FolderItem& folder)
        : previous_(platform::ApplicationFolder()) {
        platform::SetApplicationFolder(folder);
    }
    ~ProgramFolder() { platform::SetApplicationFolder(previous_); }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

private:
    platform::FolderItem previous_;
};

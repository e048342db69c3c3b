#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace platform {

// New content for a file, written to a temporary file beside it and renamed over it by
// Commit(), so that the file never holds half-written content: until the rename, and
// whenever anything fails, it keeps what it held (or stays absent).
class AtomicFile {
public:
    // nullptr when no temporary file can be made beside `target`.
    static std::unique_ptr<AtomicFile> Create(const std::filesystem::path& target);
    ~AtomicFile();  // removes the temporary file unless Commit() succeeded
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Appends bytes; a failure is kept and makes Commit() fail.
    void Write(const void* bytes, std::size_t count);
    // Gives the temporary file the target's permissions, puts its bytes on disk and
    // renames it over the target; false when it failed.
    bool Commit();

private:
    AtomicFile(int fd, std::filesystem::path temporary, std::filesystem::path target);
    void keepTargetPermissions();

    int fd_;
    std::filesystem::path temporary_;
    std::filesystem::path target_;
    std::int64_t written_ = 0;
    bool failed_ = false;
    bool committed_ = false;
};

}  // namespace platform

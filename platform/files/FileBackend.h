#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/files/BinaryStreamBackend.h"

namespace platform {

// A regular file reached through a POSIX descriptor, with one buffered window. Small
// reads and writes go through the window, so walking a file word by word costs one
// system call per window; reads and writes of a window's size or more go straight
// between the caller's bytes and the file.
class FileBackend : public BinaryStream::Backend {
public:
    // nullptr when the path cannot be opened with `flags` or is not a regular file; `why`,
    // when given, then says the system's reason.
    static std::unique_ptr<FileBackend> Open(const std::filesystem::path& path, int flags,
                                             IoResult* why);
    ~FileBackend() override;

    std::int64_t Length() const override { return length_; }
    std::size_t ReadAt(std::int64_t position, void* destination, std::size_t count) override;
    std::size_t ReadUnbuffered(std::int64_t position, void* destination,
                               std::size_t count) override;
    void WriteAt(std::int64_t position, const void* source, std::size_t count) override;
    IoResult ReadResult() const override;
    IoResult Close() override;

private:
    static constexpr std::size_t kWindowSize = 64 * 1024;

    FileBackend(int fd, std::int64_t length, bool writeable);

    bool WindowHolds(std::int64_t position) const;
    void LoadWindow(std::int64_t position);
    void Flush();
    void WriteIntoWindow(std::int64_t position, const std::uint8_t* source, std::size_t count);
    // Keeps the first failed read: `read` failed, or fell short of `expected` bytes.
    void NoteRead(const Transferred<std::size_t>& read, std::size_t expected);
    void NoteWrite(IoResult written);

    static constexpr int kNoReadFailure = -1;

    int fd_;
    bool writeable_;
    IoResult writeFailure_ = IoResult::Done();
    // The error number of the first failed read (0 for a short one), or kNoReadFailure;
    // set by concurrent unbuffered reads too.
    std::atomic<int> readFailure_ = kNoReadFailure;
    std::int64_t length_;

    // The window caches the file from windowStart_; windowLength_ bytes of it are valid.
    // When fewer than kWindowSize are valid the window reaches the end of the file.
    // Allocated on first use and never cleared: only its first windowLength_ bytes are
    // read, and many streams read a few bytes of a small file.
    std::unique_ptr<std::uint8_t[]> window_;
    bool windowLoaded_ = false;
    std::int64_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
    std::size_t dirtyBegin_ = 0;
    std::size_t dirtyEnd_ = 0;
};

}  // namespace platform

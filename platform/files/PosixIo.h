#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace platform {

struct OpenedFile {
    int descriptor = -1;  // -1 when the file could not be opened
    std::int64_t length = 0;
    // Which file it is, whatever name it was opened under.
    dev_t device = 0;
    ino_t inode = 0;
};

// Opens `path` with `flags` (O_CREAT makes the file with mode 0666 less the umask) as a
// regular file. Anything else (a folder, a device, a FIFO) is refused like a file that
// cannot be opened, and a FIFO is refused at once instead of making the open wait for
// its other end. The descriptor is close-on-exec and blocking as usual.
OpenedFile OpenRegularFile(const std::filesystem::path& path, int flags);

// pread and pwrite that carry on after short transfers and interruptions.
// ReadFully returns the bytes read: fewer than `count` only at the end of the file or on
// an error, which `error` then reports.
std::size_t ReadFully(int fd, void* destination, std::size_t count, std::int64_t offset,
                      bool& error);
// False, with errno set, when not every byte could be written.
bool WriteFully(int fd, const void* source, std::size_t count, std::int64_t offset);
// Grows the file from `length` to `new_length` bytes with the new blocks allocated, so that
// a full disk fails here rather than at a later write; the new bytes read as 0. False,
// with errno set, when it could not. An allocation that fails part of the way may still
// have grown the file: a caller that must keep the old length cuts the file back to it.
bool AllocateTo(int fd, std::int64_t length, std::int64_t new_length);

// Starts putting the written bytes of a range on disk without waiting for them, where the
// system offers that (Linux), so that a later fsync has less left to wait for.
void StartWriteback(int fd, std::int64_t offset, std::int64_t count);

// Copies `count` bytes of `source` from `source_offset` into `target` at `target_offset`,
// inside the kernel where it can (no trip through a buffer of this program, and a mere
// block reference on file systems that share blocks). Where the kernel refuses to copy
// between the two files it goes on through a buffer. Returns the bytes copied: fewer than
// `count` only at the end of the source or on an error, which `error` then reports.
std::int64_t CopyFully(int source, std::int64_t source_offset, int target,
                       std::int64_t target_offset, std::int64_t count, bool& error);

// Gives the file at `file` (a symbolic link there is followed) the further name `name`:
// a hard link. False, with errno set, when it could not; EXDEV when the two lie on
// different file systems.
bool LinkFile(const std::filesystem::path& file, const std::filesystem::path& name);
// Renames `from` to `to`, replacing a file there in one step. False, with errno set, when
// it could not; EXDEV when the two lie on different file systems.
bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Puts the folder's list of names on disk, so that a link, rename or removal in it
// survives a power cut. False when it could not.
bool SyncFolder(const std::filesystem::path& folder);

// Closes `fd`. Where it holds a large file that no name leads to any more (a map that a
// backup was renamed over), the close runs on a thread of its own: dropping the file's
// last reference frees its blocks and pages, tens of milliseconds for a map of some
// hundred MiB, which the caller need not wait for.
void CloseFile(int fd);
// How many of those closes are still under way; a benchmark waits for them, so that one
// run's release does not slow the next.
int ClosesUnderway();

// A test seam for a full disk. Each WriteFully, AllocateTo, LinkFile and RenameFile call
// counts as one write, and so does each in-kernel copy that CopyFully asks for.
// From the `n`-th write on (1 is the next one) the disk is full: that write fails with
// ENOSPC, and so does every later one when `lasting`; otherwise space is found again at
// once. An allocation that fails has grown the file half-way first, as one that runs out
// of space part of the way may. 0 disarms the seam. Also resets the count of WritesCounted.
void SimulateFullDisk(std::int64_t n, bool lasting);
// The writes since SimulateFullDisk was last called, failed ones included.
std::int64_t WritesCounted();

// A test seam for folders on file systems of their own: while it is on, LinkFile and
// RenameFile between two different folders fail with EXDEV, and CopyFully finds the
// kernel refusing every copy, as an older kernel does between file systems.
void SimulateSeparateFileSystems(bool separate);

}  // namespace platform

#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// pread and pwrite that carry on after short transfers and interruptions.
// ReadFully returns the bytes read: fewer than `count` only at the end of the file or on
// an error, which `error` then reports.
std::size_t ReadFully(int fd, void* destination, std::size_t count, std::int64_t offset,
                      bool& error);
// False when not every byte could be written.
bool WriteFully(int fd, const void* source, std::size_t count, std::int64_t offset);

}  // namespace platform

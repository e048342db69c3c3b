/*
 * Copies an already opened map into a package through one 1 MiB buffer, then pads it to whole
 * words. CopyTo's result covers the reading only.
 */
#include "engine/ReplaceSection.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::int64_t BlockBytes = 1 << 20;

}  // namespace

// `length_` reads the member `map_`, as the parameter is already moved from; `map_` must therefore
// stay declared before `length_`.
ReplaceSection::ReplaceSection(platform::FolderItem file,
                               std::unique_ptr<platform::BinaryStream> map)
    : file_(std::move(file)), map_(std::move(map)), length_(map_->Length()) {}

platform::IoResult ReplaceSection::CopyTo(platform::AtomicFile& package) {
    std::vector<char> block(BlockBytes);
    map_->SetPosition(0);
    for (std::int64_t copied = 0; copied < length_;) {
        auto count = static_cast<std::size_t>(std::min(BlockBytes, length_ - copied));
        if (map_->ReadInto(block.data(), count) != count) {
            platform::IoResult read = map_->ReadResult();
            // A map that shrank gives a short read without a system error; error 0 still makes
            // that a failure.
            return read ? platform::IoResult::Failed(0) : read;
        }
        package.Write(block.data(), count);
        copied += static_cast<std::int64_t>(count);
    }
    // At most 3 bytes: a length of 10 gives a size of 12 and 2 fill bytes.
    if (Size() > length_) {
        const char fill[3] = {};
        package.Write(fill, static_cast<std::size_t>(Size() - length_));
    }
    return platform::IoResult::Done();
}

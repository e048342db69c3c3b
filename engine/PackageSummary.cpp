#include "engine/PackageSummary.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "engine/OpenForReading.h"
#include "engine/PackageHeader.h"
#include "platform/files/BinaryStream.h"

namespace {

using platform::BinaryStream;

// The name field's last byte (offset 35) never belongs to the name.
constexpr std::size_t kMapNameMaxLength = PackageHeader::NameFieldSize - 1;
constexpr std::size_t kBlockSize = 4096;

// The bytes from `start` up to, not including, the first 0 byte, the end of the
// stream or `maxLength` bytes, whichever comes first. Read in blocks.
std::string ReadUpToZero(BinaryStream& stream, std::int64_t start, std::size_t maxLength) {
    std::string text;
    if (start < 0) {
        return text;
    }
    stream.SetPosition(start);
    while (text.size() < maxLength) {
        const std::string block = stream.Read(std::min(kBlockSize, maxLength - text.size()));
        const std::size_t zero = block.find('\0');
        text.append(block, 0, zero);
        if (zero != std::string::npos || block.empty()) {
            break;
        }
    }
    return text;
}

}  // namespace

Made<PackageSummary> ReadPackageSummary(const platform::FolderItem& package) {
    Made<std::unique_ptr<BinaryStream>> opened = OpenForReading(package);
    if (!opened) {
        return opened.status();
    }
    BinaryStream& stream = **opened;
    stream.SetPosition(PackageHeader::DescriptionOffsetField);
    const std::int32_t descriptionOffset = stream.ReadInt32();

    // The name lies in the buffered block that holds the offset, so it is taken first: a
    // small package is read whole with one call, and a large one is not read at its start
    // again after the description.
    PackageSummary summary;
    summary.target = ReadUpToZero(stream, PackageHeader::NameFieldOffset, kMapNameMaxLength);
    summary.description =
        ReadUpToZero(stream, descriptionOffset, std::numeric_limits<std::size_t>::max());
    // Texts cut short by a failed read would pass for the package's own.
    if (Status read = Status::Of(Status::Failed::Read, package, stream.ReadResult()); !read) {
        return read;
    }
    return summary;
}

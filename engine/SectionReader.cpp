#include "engine/SectionReader.h"

#include <algorithm>
#include <limits>

namespace {

// Units are read while the position lies before the section's end, so a last partial
// unit inside the section still counts when the file holds all of it.
std::int64_t whole_units(PackageSection section, std::size_t unit, std::int64_t file_length) {
    if (!section.present() || section.size <= 0) {
        return 0;
    }
    auto size = static_cast<std::int64_t>(unit);
    std::int64_t claimed = (section.size + size - 1) / size;
    std::int64_t in_file = std::max<std::int64_t>(0, file_length - section.offset) / size;
    return std::min(claimed, in_file);
}

}  // namespace

SectionReader::SectionReader(platform::BinaryStream& package, PackageSection section,
                             std::size_t unit)
    : SectionReader(package, section, unit, 0, std::numeric_limits<std::int64_t>::max()) {}

SectionReader::SectionReader(platform::BinaryStream& package, PackageSection section,
                             std::size_t unit, std::int64_t first, std::int64_t count)
    : package_(package),
      unit_(unit),
      units_(
          std::clamp<std::int64_t>(whole_units(section, unit, package.Length()) - first, 0, count)),
      units_left_(units_) {
    if (units_ > 0) {
        package_.SetPosition(section.offset + first * static_cast<std::int64_t>(unit));
    }
}

std::span<const std::uint8_t> SectionReader::next() {
    auto units_per_chunk = static_cast<std::int64_t>(ChunkBytes / unit_);
    auto count = static_cast<std::size_t>(std::min(units_left_, units_per_chunk));
    if (count == 0) {
        return {};
    }
    chunk_.resize(count * unit_);
    std::size_t read = package_.ReadInto(chunk_.data(), chunk_.size());
    if (read < chunk_.size()) {
        // The units lie inside the file's length, so a read that stops short of them failed,
        // or found the file cut since it was opened.
        units_left_ = 0;
        platform::IoResult failure = package_.ReadResult();
        result_ = failure ? platform::IoResult::Failed(0) : failure;
        return {};
    }
    units_left_ -= static_cast<std::int64_t>(count);
    return {chunk_.data(), chunk_.size()};
}

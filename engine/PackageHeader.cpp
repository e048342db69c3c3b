/*
 * Converts between a package's first 80 bytes and PackageHeader, and decides where each section
 * goes. For writing, LayOutPackage turns section sizes into offsets and EncodePackageHeader turns
 * the result into bytes. For reading, ReadPackageHeader fills the struct, and MapFileName makes a
 * file name from its name field.
 */
#include "engine/PackageHeader.h"

#include <algorithm>
#include <limits>

#include "platform/files/ByteOrder.h"
#include "platform/files/FolderItem.h"

namespace {

// Everything before the description's offset.
constexpr std::size_t FieldsRead = PackageHeader::DescriptionOffsetField;

// Each section's offset field; its size field follows it. They follow the patch type.
constexpr std::size_t OffsetField(ChangedFile file) {
    // Orders 0 to 3 give 40, 48, 56 and 64; the last size field, at 68, ends where the
    // description's offset begins, at 72.
    return PackageHeader::PatchTypeField + 4 + 8 * PackageOrder(file);
}

// Checks no bounds: `offset` + 4 must lie within `bytes`, which ReadPackageHeader ensures by
// padding first.
std::int32_t field(const std::string& bytes, std::size_t offset) {
    return platform::DecodeInt32(reinterpret_cast<const std::uint8_t*>(bytes.data() + offset),
                                 true);
}

void append(std::string& bytes, std::int32_t value) {
    std::uint8_t word[4];
    platform::EncodeInt32(value, word, true);
    bytes.append(reinterpret_cast<const char*>(word), 4);
}

}  // namespace

PackageHeader ReadPackageHeader(platform::BinaryStream& package) {
    package.SetPosition(0);
    std::string bytes = package.Read(FieldsRead);
    // A section field lost to a short package reads as offset 0, not -1, so present() holds and
    // only the size 0 shows it is empty.
    bytes.resize(FieldsRead, '\0');

    PackageHeader header;
    header.name_field = bytes.substr(PackageHeader::NameFieldOffset, PackageHeader::NameFieldSize);
    header.patch_type = field(bytes, PackageHeader::PatchTypeField);
    for (ChangedFile file : ChangedFiles) {
        header.section(file) = {field(bytes, OffsetField(file)),
                                field(bytes, OffsetField(file) + 4)};
    }
    return header;
}

std::optional<PackageHeader> LayOutPackage(
    const std::string& name_field, std::int32_t patch_type, std::int64_t main_size,
    const std::array<std::optional<std::int64_t>, 3>& auxiliary_sizes) {
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    PackageHeader header;
    header.name_field = name_field;
    header.name_field.resize(PackageHeader::NameFieldSize, '\0');
    header.patch_type = patch_type;

    // Summed in 64 bits so that the limit is tested before any cast. Main 1000 and auxiliaries
    // 200, none, 50 give offsets 80, 1080, -1, 1280 and the description at 1330.
    std::int64_t end = PackageHeader::Size + main_size;
    if (end > limit) {
        return std::nullopt;
    }
    header.section(ChangedFile::Map) = {static_cast<std::int32_t>(PackageHeader::Size),
                                        static_cast<std::int32_t>(main_size)};
    for (std::size_t i = 0; i < AuxiliaryFiles.size(); ++i) {
        const std::optional<std::int64_t>& size = auxiliary_sizes[i];
        if (!size) {
            continue;
        }
        if (end + *size > limit) {
            return std::nullopt;
        }
        header.section(AuxiliaryFiles[i]) = {static_cast<std::int32_t>(end),
                                             static_cast<std::int32_t>(*size)};
        end += *size;
    }
    header.description_offset = static_cast<std::int32_t>(end);
    return header;
}

std::string EncodePackageHeader(const PackageHeader& header) {
    std::string bytes = "head";
    bytes += header.name_field;
    // Pads or cuts to 36 bytes, so later fields keep their offsets whatever the name's length.
    bytes.resize(PackageHeader::PatchTypeField, '\0');
    append(bytes, header.patch_type);
    for (const PackageSection& section : header.sections) {
        append(bytes, section.offset);
        append(bytes, section.size);
    }
    append(bytes, header.description_offset);
    bytes += "foot";
    return bytes;
}

std::optional<std::string> MapFileName(const std::string& name_field) {
    std::string name = name_field;
    // Zeros inside the name go too, not just the padding: "ab", 0, "c" gives "abc.map".
    std::erase(name, '\0');
    if (!platform::FolderItem::IsPlainName(name)) {
        return std::nullopt;
    }
    return name + ".map";
}

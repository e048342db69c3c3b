#include "engine/PackageHeader.h"

#include <algorithm>
#include <limits>

#include "platform/files/ByteOrder.h"
#include "platform/files/FolderItem.h"

namespace {

constexpr std::size_t FieldsRead = 4 + PackageHeader::NameFieldSize + 9 * 4;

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
    bytes.resize(FieldsRead, '\0');

    PackageHeader header;
    header.name_field = bytes.substr(4, PackageHeader::NameFieldSize);
    header.patch_type = field(bytes, 36);
    header.main = {field(bytes, 40), field(bytes, 44)};
    for (std::size_t i = 0; i < header.auxiliary.size(); ++i) {
        header.auxiliary[i] = {field(bytes, 48 + 8 * i), field(bytes, 52 + 8 * i)};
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

    std::int64_t end = PackageHeader::Size + main_size;
    if (end > limit) {
        return std::nullopt;
    }
    header.main = {static_cast<std::int32_t>(PackageHeader::Size),
                   static_cast<std::int32_t>(main_size)};
    for (std::size_t i = 0; i < auxiliary_sizes.size(); ++i) {
        if (!auxiliary_sizes[i]) {
            continue;
        }
        if (end + *auxiliary_sizes[i] > limit) {
            return std::nullopt;
        }
        header.auxiliary[i] = {static_cast<std::int32_t>(end),
                               static_cast<std::int32_t>(*auxiliary_sizes[i])};
        end += *auxiliary_sizes[i];
    }
    header.description_offset = static_cast<std::int32_t>(end);
    return header;
}

std::string EncodePackageHeader(const PackageHeader& header) {
    std::string bytes = "head";
    bytes += header.name_field;
    bytes.resize(4 + PackageHeader::NameFieldSize, '\0');
    append(bytes, header.patch_type);
    append(bytes, header.main.offset);
    append(bytes, header.main.size);
    for (const PackageSection& section : header.auxiliary) {
        append(bytes, section.offset);
        append(bytes, section.size);
    }
    append(bytes, header.description_offset);
    bytes += "foot";
    return bytes;
}

std::optional<std::string> MapFileName(const std::string& name_field) {
    std::string name = name_field;
    std::erase(name, '\0');
    if (!platform::FolderItem::IsPlainName(name)) {
        return std::nullopt;
    }
    return name + ".map";
}

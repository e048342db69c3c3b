#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/ChangedFile.h"
#include "platform/files/BinaryStream.h"

// One section of a package: where it starts and how many bytes it holds.
struct PackageSection {
    std::int32_t offset = -1;
    std::int32_t size = 0;

    // An absent section has offset -1; no negative offset names a place in the package.
    bool present() const { return offset >= 0; }
    // Whether all of the section lies inside a package of `length` bytes.
    bool lies_within(std::int64_t length) const {
        return present() && size >= 0 && std::int64_t{offset} + size <= length;
    }
};

// The 80-byte header at the front of every patch package: the tag "head", the name field,
// ten Int32 (the patch type, an offset and a size for each section, the description's
// offset) and the tag "foot".
struct PackageHeader {
    static constexpr std::size_t Size = 80;
    static constexpr std::size_t NameFieldOffset = 4;
    static constexpr std::size_t NameFieldSize = 32;
    static constexpr std::size_t PatchTypeField = 36;
    static constexpr std::size_t DescriptionOffsetField = 72;

    std::string name_field = std::string(NameFieldSize, '\0');
    std::int32_t patch_type = 0;  // 0 "Patch", 1 "Replace"
    // In package order: the main section, for the map, then the auxiliary sections.
    std::array<PackageSection, 4> sections{{{static_cast<std::int32_t>(Size), 0}, {}, {}, {}}};
    std::int32_t description_offset = static_cast<std::int32_t>(Size);

    PackageSection& section(ChangedFile file) { return sections[PackageOrder(file)]; }
    const PackageSection& section(ChangedFile file) const { return sections[PackageOrder(file)]; }
};

// The most bytes that the sections of one package may hold together, so that the
// description's offset fits its signed 32-bit field (LayOutPackage).
inline constexpr std::int64_t MaxSectionBytes =
    std::numeric_limits<std::int32_t>::max() - std::int64_t{PackageHeader::Size};

// Reads from offset 0 what installing needs: the head tag (not tested), the name field
// and the nine Int32 from the patch type to the ui size. The description offset and the
// foot tag are not read. A package too short for them reads as 0 bytes.
PackageHeader ReadPackageHeader(platform::BinaryStream& package);

// The header of a package whose sections follow it back to back, an absent auxiliary
// section taking no bytes; `auxiliary_sizes` are in the order of AuxiliaryFiles. None when
// the description would start beyond what a 32-bit offset can address.
std::optional<PackageHeader> LayOutPackage(
    const std::string& name_field, std::int32_t patch_type, std::int64_t main_size,
    const std::array<std::optional<std::int64_t>, 3>& auxiliary_sizes);

// The 80 bytes of the header: "head", the name field, ten Int32 and "foot".
std::string EncodePackageHeader(const PackageHeader& header);

// The file name of a map in a maps folder for a package name field: the field without its
// 0 bytes, then ".map". None when that name would not stay inside the folder: empty, "."
// or "..", or holding a '/' (FolderItem::IsPlainName).
std::optional<std::string> MapFileName(const std::string& name_field);

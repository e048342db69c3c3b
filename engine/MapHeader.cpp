/*
 * Tells the map's header by a 4-byte tag, reads the name from the offset that goes with it, and
 * pads it to the full field before checking it.
 */
#include "engine/MapHeader.h"

#include "engine/PackageHeader.h"

namespace {

constexpr std::size_t NameBytes = 30;

// Seeks first, so the caller's position does not matter; it is not restored.
std::string read_at(platform::BinaryStream& map, std::int64_t offset, std::size_t count) {
    map.SetPosition(offset);
    return map.Read(count);
}

}  // namespace

std::optional<std::string> ReadInternalNameField(platform::BinaryStream& map) {
    std::string name;
    if (read_at(map, 0, 4) == "daeh") {
        name = read_at(map, 32, NameBytes);
    } else if (read_at(map, 704, 4) == "dehE") {
        name = read_at(map, 1420, NameBytes);
    } else {
        return std::nullopt;
    }
    name.resize(PackageHeader::NameFieldSize, '\0');
    if (!MapFileName(name)) {
        return std::nullopt;
    }
    return name;
}

#pragma once

#include <optional>
#include <string>

#include "platform/files/BinaryStream.h"

// The package's 32-byte name field for a map: the 30 bytes of the map's internal name,
// then two 0 bytes. The name lies at 32 in a map with "daeh" at 0, otherwise at 1420 in
// a map with "dehE" at 704. A map that ends inside the name gives the bytes present,
// filled up with 0 bytes. None when neither header is there, and when the name is one that
// no install could use as a map file name (see MapFileName).
[[nodiscard]] std::optional<std::string> ReadInternalNameField(platform::BinaryStream& map);

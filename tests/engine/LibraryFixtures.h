#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tests/support/TempFolder.h"

namespace library_fixtures {

// A package with an empty main section: the 80-byte header with `name` in its 32-byte
// name field (zero-padded), then the description and its 0 byte.
inline std::string Package(std::string_view name, std::string_view description) {
    std::string nameField(name);
    nameField.resize(32, '\0');
    return "head" + nameField + testing_support::words({0, 80, 0, -1, 0, -1, 0, -1, 0, 80}) +
           "foot" + std::string(description) + '\0';
}

}  // namespace library_fixtures

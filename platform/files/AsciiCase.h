#pragma once

#include <string_view>

namespace platform {

// The program's one letter-case rule: only the ASCII letters A to Z and a to z fold, each
// to the other, whatever the locale says. Library files and names on disk are bytes, and
// a locale's rule would fold other bytes (a Latin-1 locale folds 0xC9 and 0xE9) or fold
// 'I' to a letter that is no ASCII letter at all (a Turkish one).
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace platform

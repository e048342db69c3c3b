#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "engine/Library.h"

namespace quarvelt {

// What a press of the Install/Uninstall button does to the selected entry, fixed when
// the press starts.
enum class InstallMode { Installing, Uninstalling };

// Told that entry `index` was uninstalled by a warning alert, so that its row can show it.
using RowNotApplied = std::function<void(std::size_t index)>;

// The checks that run before the selected entry of `library` is installed or
// uninstalled: the same-map check always, and in secure mode the bitmap, sound and UI
// overlap checks. Each check that finds other applied entries shows one warning alert
// listing them, whose "Uninstall" removes them (saving the library after each), whose
// "Overwrite" goes on and whose cancel ends the action. Returns false when the action
// ends there. The library's maps folder and the selected package must exist.
bool RunConflictChecks(Library& library, std::size_t selected, InstallMode mode, bool secure,
                       const RowNotApplied& row_not_applied);

}  // namespace quarvelt

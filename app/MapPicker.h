#pragma once

#include <optional>

#include "platform/files/FolderItem.h"

namespace platform {
class EditField;
}

namespace quarvelt {

// Asks for a Halo map file; on a choice, keeps it in `file` and shows its path in
// `field`. A cancelled dialog changes nothing, so an earlier choice stays.
void PickHaloMap(std::optional<platform::FolderItem>& file, platform::EditField& field);

}  // namespace quarvelt

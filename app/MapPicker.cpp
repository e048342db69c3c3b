/*
 * Asks for a map file and touches the caller's file and field only once a choice exists, so the
 * two change together.
 */
#include "app/MapPicker.h"

#include "engine/FileTypes1.h"
#include "platform/dialogs/DialogService.h"
#include "platform/ui/EditField.h"

namespace quarvelt {

void PickHaloMap(std::optional<platform::FolderItem>& file, platform::EditField& field) {
    auto chosen = platform::GetOpenFolderItem(FileTypes1::HaloMapFile().Text());
    if (!chosen)
        return;
    file = chosen;
    field.SetText(chosen->AbsolutePath());
}

}  // namespace quarvelt

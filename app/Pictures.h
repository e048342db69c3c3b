#pragma once

#include <memory>

#include "platform/ui/Picture.h"

namespace quarvelt {

// The pictures kept in the application's resources, each loaded on first use and then
// the same object for the whole run. A picture whose resource is missing gives nothing,
// and the next call looks for it again.
std::shared_ptr<platform::Picture> SorvaneAI();          // 168: the Info panel's backdrop
std::shared_ptr<platform::Picture> icon_mask_small2();   // 172: mask of the status icons
std::shared_ptr<platform::Picture> icon_red_small2();    // 173: a patch not applied
std::shared_ptr<platform::Picture> icon_green_small2();  // 174: an applied patch

// Registers the resource file that holds the pictures; the entry calls it once.
void RegisterPictureResources();
// Empties the four caches, as at exit.
void ReleasePictures();

}  // namespace quarvelt

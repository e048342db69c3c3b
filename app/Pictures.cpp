/*
 * Four accessors share one lazy-loading helper, each pairing its own cache with a fixed resource
 * number, so a loaded picture is handed out again until its cache is emptied.
 */
#include "app/Pictures.h"

#include <QtGlobal>

// The resource registration must be named at global scope.
static void registerPictures() {
    Q_INIT_RESOURCE(pictures);
}

namespace quarvelt {

namespace {

using platform::Picture;

std::shared_ptr<Picture> backdrop168;
std::shared_ptr<Picture> mask172;
std::shared_ptr<Picture> red173;
std::shared_ptr<Picture> green174;

std::shared_ptr<Picture> cached(std::shared_ptr<Picture>& cache, int number) {
    if (!cache)
        cache = Picture::FromResource(number);
    return cache;
}

}  // namespace

std::shared_ptr<Picture> SorvaneAI() {
    return cached(backdrop168, 168);
}

std::shared_ptr<Picture> icon_mask_small2() {
    return cached(mask172, 172);
}

std::shared_ptr<Picture> icon_red_small2() {
    return cached(red173, 173);
}

std::shared_ptr<Picture> icon_green_small2() {
    return cached(green174, 174);
}

void RegisterPictureResources() {
    registerPictures();
}

// Resetting gives up only this file's share: whoever still holds a returned pointer keeps that
// picture alive.
void ReleasePictures() {
    backdrop168.reset();
    mask172.reset();
    red173.reset();
    green174.reset();
}

}  // namespace quarvelt

#include "editor/hidden_picture.h"

#include <new>
#include <utility>

namespace velamo {

void HiddenPicture::putAway(Picture& picture) {
    const Bitmap* bitmap = picture.heldBitmap();
    if (coded_ || !bitmap || bitmap->isEmpty())
        return;
    try {
        coded_.emplace(*bitmap);
    } catch (const std::bad_alloc&) {
        return; // no memory to code it: the picture simply stays whole
    }
    picture.clear();
}

Picture& HiddenPicture::whole(Picture& picture) {
    if (coded_) {
        // Decoded before the coded copy goes: a failure (no memory) loses nothing.
        picture.assign(coded_->decompress());
        coded_.reset();
    }
    return picture;
}

void HiddenPicture::replace(Picture& picture, Bitmap&& bitmap) {
    coded_.reset();
    picture.assign(std::move(bitmap));
}

} // namespace velamo

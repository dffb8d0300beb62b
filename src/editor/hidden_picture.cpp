#include "editor/hidden_picture.h"

#include <utility>

namespace velamo {

void HiddenPicture::putAway(Picture& picture) {
    const Bitmap* bitmap = picture.heldBitmap();
    if (coded_ || !bitmap || bitmap->isEmpty())
        return;
    coded_.emplace(*bitmap);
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

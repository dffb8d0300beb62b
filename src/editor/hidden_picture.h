#pragma once
// The picture of a window nobody is looking at. After a capture that was saved while the
// window is hidden, the decoded picture would stay in memory for a window nobody has asked
// to see: it is kept coded instead, losslessly as history entries are, and brought back
// whole before anything reads it or the window shows.
#include "history/history_store.h"
#include "raster/picture.h"

#include <optional>

namespace velamo {

class HiddenPicture {
  public:
    // Codes the picture's bitmap and empties the picture, its pixel memory given back;
    // nothing for a picture that holds no bitmap or one already put away.
    void putAway(Picture& picture);
    // The picture as it was put away (size, format, palette, pixels), for every reader.
    Picture& whole(Picture& picture);
    // A new bitmap takes the picture's place; what was put away is dropped unread.
    void replace(Picture& picture, Bitmap&& bitmap);
    bool isPutAway() const { return coded_.has_value(); }

  private:
    std::optional<CompressedBitmap> coded_;
};

} // namespace velamo

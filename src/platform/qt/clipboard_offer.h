#pragma once
// Velamo's own copy through Qt's clipboard, where no backend of ours serves it: the types
// are encoded when a program asks for them.
#include "platform/clipboard_offer.h"

namespace velamo {

class QtClipboardOffer : public ClipboardOffer {
  public:
    void offer(std::shared_ptr<const OfferedPicture> picture) override;
    bool owns() const override;
};

} // namespace velamo

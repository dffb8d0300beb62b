/*
 * A hotkey that refuses registration and never counts as registered, giving callers a real object
 * instead of a null pointer.
 */
#include "platform/hotkey.h"

namespace velamo {
namespace {

class NullHotkey final : public Hotkey {
  public:
    bool registerHotkey() override { return false; }
    void unregisterHotkey() override {}
    bool isRegistered() const override { return false; }
};

} // namespace

std::unique_ptr<Hotkey> makeNullHotkey() {
    return std::make_unique<NullHotkey>();
}

} // namespace velamo

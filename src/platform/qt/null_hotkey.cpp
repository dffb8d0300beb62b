#include "platform/hotkey.h"
#include "platform/status_record.h"

namespace velamo {
namespace {

class NullHotkey final : public Hotkey {
  public:
    bool registerHotkey() override {
        recordStatusFact(
            StatusFact::Hotkey,
            QStringLiteral("Ctrl+F12 not bound: no global hotkey on this platform; bind "
                           "`velamo --show` to a key"));
        return false;
    }
    void unregisterHotkey() override {}
    bool isRegistered() const override { return false; }
};

} // namespace

std::unique_ptr<Hotkey> makeNullHotkey() {
    return std::make_unique<NullHotkey>();
}

} // namespace velamo

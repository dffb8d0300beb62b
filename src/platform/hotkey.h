#pragma once
// The program's one global hotkey, Ctrl+F12 with no other modifier (CapsLock and NumLock do
// not count). A press anywhere on the desktop emits pressed().
#include <QObject>

#include <memory>

namespace velamo {

class Hotkey : public QObject {
    Q_OBJECT
  public:
    // The hotkey's identifier, kept as the name of its system atom where one is needed.
    static constexpr const char* kName = "VelamoHotkey1";

    explicit Hotkey(QObject* parent = nullptr) : QObject(parent) {}
    ~Hotkey() override = default;

    // Claims Ctrl+F12. False when it cannot be had (another program owns it, or the
    // platform has no global keys); the caller goes on without a hotkey.
    virtual bool registerHotkey() = 0;
    // Gives the key back; nothing when it is not registered.
    virtual void unregisterHotkey() = 0;
    virtual bool isRegistered() const = 0;

  signals:
    void pressed();
};

// A hotkey that is never there: for platforms without global keys (offscreen, or a
// display that is neither X11 nor Wayland, where the GlobalShortcuts portal gives them).
std::unique_ptr<Hotkey> makeNullHotkey();

} // namespace velamo

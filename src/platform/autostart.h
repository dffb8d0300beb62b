#pragma once
// The session's autostart entry for this program (the machine-wide one where it can be
// written). One backend per platform; createAutostart() picks this platform's.
#include <QString>
#include <QStringList>

#include <memory>

namespace velamo {

// The entry's name, also the name in its error message.
inline constexpr char kAutostartName[] = "Velamo";

class Autostart {
  public:
    virtual ~Autostart() = default;

    // Opens the entry's place with full access: creates it when missing and checks that it
    // can be written. False when it cannot; the other calls then do nothing.
    virtual bool open() = 0;
    // The command line the entry starts, or empty when there is no usable entry.
    // Never throws: an unreadable entry is no entry.
    virtual QString command() const = 0;
    // Makes the entry start `program` with `arguments`.
    // Throws Error("Failed to set data for 'Velamo'") when it cannot be stored.
    virtual void write(const QString& program, const QStringList& arguments) = 0;
    // Removes the entry; a missing entry is no error. Throws the same Error when an
    // existing entry cannot be removed.
    virtual void remove() = 0;
};

std::unique_ptr<Autostart> createAutostart();

} // namespace velamo

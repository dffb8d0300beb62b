#pragma once
// The session bus is used only where one runs. The toolkit's accessibility bridge asks for
// it as the first window is built; with none to be found, the D-Bus library would start one
// of its own (`dbus-launch --autolaunch` and a dbus-daemon), which outlives the program.
namespace velamo {

// Called before the toolkit starts: where no session bus can be found, connections to one
// fail at once instead of starting one.
void useOnlyARunningSessionBus();

} // namespace velamo

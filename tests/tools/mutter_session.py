#!/usr/bin/python3
# Test tool: runs as the command of a headless Mutter. Its seat has no keyboard, so no
# window gets the focus and Mutter takes no Wayland client's copy; a remote-desktop session,
# kept open as long as this runs, gives the seat a virtual keyboard. Once it is there, the
# session's variables are printed on one line, NAME=VALUE separated by spaces.
import os

from gi.repository import Gio, GLib

BUS_NAME = "org.gnome.Mutter.RemoteDesktop"


def call(bus, path, interface, method, args=None):
    return bus.call_sync(BUS_NAME, path, interface, method, args, None,
                         Gio.DBusCallFlags.NONE, 10000, None)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    (session,) = call(bus, "/org/gnome/Mutter/RemoteDesktop", BUS_NAME, "CreateSession").unpack()
    interface = BUS_NAME + ".Session"
    call(bus, session, interface, "Start")
    # A key press and release (Shift) makes the keyboard known to the seat.
    for pressed in (True, False):
        call(bus, session, interface, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (0xFFE1, pressed)))
    names = ("DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")
    print(" ".join(f"{n}={os.environ.get(n, '')}" for n in names), flush=True)
    GLib.MainLoop().run()


main()

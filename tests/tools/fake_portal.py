#!/usr/bin/env python3
"""A stand-in for xdg-desktop-portal's GlobalShortcuts on a private session bus.

Usage: fake_portal.py MODE LOG
  MODE  "bind":    answers every request, binds what it is asked to bind
        "refuse":  the user refuses: every BindShortcuts is answered with code 1
        "noregistry": as "bind", but without the host Registry (an older portal)
LOG  every call is written there, one JSON line each.
The test makes the portal fire a shortcut with the method Test.Activate(id).
"""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BUS_NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REGISTRY = "org.freedesktop.host.portal.Registry"
REQUEST = "org.freedesktop.portal.Request"
SESSION = "org.freedesktop.portal.Session"

mode, log_path = sys.argv[1], sys.argv[2]


def log(call, **fields):
    with open(log_path, "a") as f:
        f.write(json.dumps(dict(call=call, **fields)) + "\n")


def plain(value):
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Boolean,)):
        return bool(value)
    if isinstance(value, (int, dbus.UInt32, dbus.Int32, dbus.UInt64)):
        return int(value)
    return str(value)


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, code, results):
        pass


class Session(dbus.service.Object):
    @dbus.service.method(SESSION, in_signature="", out_signature="")
    def Close(self):
        log("Close")


class Portal(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.bus = bus
        self.bound = {}
        self.session = None

    def answer(self, sender, options, code, results):
        path = "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), options["handle_token"])
        request = Request(self.bus, path)
        # Answered from the loop, after the reply that names the request.
        GLib.timeout_add(50, lambda: (request.Response(dbus.UInt32(code), results), False)[1])
        return dbus.ObjectPath(path)

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        log("CreateSession", options=plain(options))
        self.session = "%s/session/%s/%s" % (PATH, sender[1:].replace(".", "_"),
                                             options["session_handle_token"])
        Session(self.bus, self.session)
        return self.answer(sender, options, 0,
                           {"session_handle": dbus.String(self.session, variant_level=1)})

    @dbus.service.method(SHORTCUTS, in_signature="oa{sv}", out_signature="o", sender_keyword="sender")
    def ListShortcuts(self, session, options, sender=None):
        log("ListShortcuts", session=str(session))
        listed = dbus.Array([dbus.Struct((k, v)) for k, v in self.bound.items()],
                            signature="(sa{sv})")
        return self.answer(sender, options, 0, {"shortcuts": listed})

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o",
                         sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent, options, sender=None):
        log("BindShortcuts", session=str(session), shortcuts=plain(shortcuts))
        if mode == "refuse":
            return self.answer(sender, options, 1, {})
        for shortcut_id, props in shortcuts:
            self.bound[str(shortcut_id)] = dbus.Dictionary(
                {"description": props.get("description", ""),
                 "trigger_description": "Ctrl+F12"}, signature="sv")
        listed = dbus.Array([dbus.Struct((k, v)) for k, v in self.bound.items()],
                            signature="(sa{sv})")
        return self.answer(sender, options, 0, {"shortcuts": listed})

    @dbus.service.method(REGISTRY, in_signature="sa{sv}", out_signature="")
    def Register(self, app_id, options):
        if mode == "noregistry":
            raise dbus.exceptions.DBusException(
                "No such interface", name="org.freedesktop.DBus.Error.UnknownMethod")
        log("Register", app_id=str(app_id))

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.method("org.velamo.Test", in_signature="s", out_signature="")
    def Activate(self, shortcut_id):
        log("Activate", id=str(shortcut_id))
        self.Activated(dbus.ObjectPath(self.session), shortcut_id, dbus.UInt64(1),
                       dbus.Dictionary({}, signature="sv"))


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
portal = Portal(bus)
name = dbus.service.BusName(BUS_NAME, bus)
print("ready", flush=True)
GLib.MainLoop().run()

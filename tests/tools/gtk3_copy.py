#!/usr/bin/env python3
"""A GTK 3 program that copies pictures as a user would, for the end-to-end tests: a window
that says "focused" once it has the keyboard focus (the compositor takes a selection only
from the focused client), then, for each line "copy FILE" on standard input, puts the
file's picture on the clipboard as a pixbuf (GTK offers it in gdk-pixbuf's formats and
encodes it when asked) and says "copied". It quits at the end of its input.
Usage: gtk3_copy.py"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GdkPixbuf, GLib, Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


def main():
    window = Gtk.Window(title="gtk3 copy")
    window.set_default_size(200, 120)
    window.connect("destroy", Gtk.main_quit)
    focused = []

    def on_focus(*_):
        if not focused:
            focused.append(True)
            say("focused")
        return False

    window.connect("focus-in-event", on_focus)
    clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)

    def command(source, condition):
        line = sys.stdin.readline()
        if not line:
            Gtk.main_quit()
            return False
        verb, _, path = line.strip().partition(" ")
        if verb == "copy":
            try:
                clipboard.set_image(GdkPixbuf.Pixbuf.new_from_file(path))
                say("copied")
            except GLib.Error:
                say("unreadable " + path)
        return True

    GLib.io_add_watch(sys.stdin, GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, command)
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())

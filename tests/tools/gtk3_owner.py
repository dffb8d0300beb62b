#!/usr/bin/python3
# Test tool: a real GTK 3 program that owns the clipboard (on X11, or as a Wayland client
# with GDK_BACKEND=wayland and --window, which shows a window and waits for its focus first).
# "--has-manager" only tells whether a clipboard manager runs. Otherwise it reads commands, one a line, on standard input and answers
# each on standard output once done:
#   copy FILE   gtk_clipboard_set_image of the picture in FILE
#   quit        leaves, handing the clipboard to a clipboard manager as GTK does
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GdkPixbuf, GLib, Gtk  # noqa: E402


def main():
    Gtk.init(sys.argv[:1])
    if "--has-manager" in sys.argv:
        # Whether a clipboard manager owns CLIPBOARD_MANAGER, then nothing else.
        print("yes" if Gdk.Display.get_default().supports_clipboard_persistence() else "no")
        return
    clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)

    def command(line):
        words = line.split()
        if not words:
            return True
        if words[0] == "copy":
            try:
                pixbuf = GdkPixbuf.Pixbuf.new_from_file(words[1])
            except GLib.Error as error:
                print("error:", error.message, flush=True)
                return True
            clipboard.set_image(pixbuf)
            print("copied", flush=True)
        elif words[0] == "quit":
            # gtk_main stores the clipboard on its way out (gtk_clipboard_store, as every
            # GTK 3 program that quits does), handing it to a clipboard manager.
            print("quitting", flush=True)
            Gtk.main_quit()
            return False
        else:
            print("error: unknown command", words[0], flush=True)
        return True

    def readable(_source, _condition):
        line = sys.stdin.readline()
        if not line:
            Gtk.main_quit()
            return False
        return command(line)

    def start(*_args):
        GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                          GLib.IOCondition.IN | GLib.IOCondition.HUP, readable)
        print("ready", flush=True)
        return False

    if "--window" in sys.argv:
        # A Wayland compositor takes a selection only from the client that has the focus.
        window = Gtk.Window(title="gtk3_owner")
        window.set_default_size(200, 100)
        window.connect("focus-in-event", start)
        window.show_all()
    else:
        start()
    Gtk.main()


main()

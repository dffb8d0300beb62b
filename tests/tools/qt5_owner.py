#!/usr/bin/python3
# Test tool: a real Qt 5 program that owns the clipboard (with --window it shows a window and
# waits for its focus first, as a Wayland client must). It reads commands, one a line, on
# standard input and answers each on standard output once done (and quits at the end of its
# input):
#   copy FILE         QClipboard.setImage of the picture in FILE
#   copy-png FILE     the file's bytes offered as image/png alone (setMimeData)
#   copy-cut FILE N   the first N bytes of the file offered as image/png alone: a picture cut
#                     short by its owner, whatever the toolkit's version
#   copy-busy FILE MS setImage, then the event loop blocked for MS milliseconds
#   quiet MS N        answers once N programs asked for the copy and none has asked or taken
#                     a piece of it for MS milliseconds (X11 only): a manager that keeps a
#                     copy has it
#   quit              leaves, handing the clipboard to a clipboard manager as Qt does
import ctypes
import sys
import time

from PyQt5.QtCore import (QAbstractEventDispatcher, QAbstractNativeEventFilter,
                          QCoreApplication, QElapsedTimer, QMimeData, QSocketNotifier, QTimer)
from PyQt5.QtGui import QImage
from PyQt5.QtWidgets import QApplication, QWidget


SELECTION_REQUEST = 30
PROPERTY_NOTIFY = 28  # a requestor deleted a piece of an INCR transfer


def resource_id_mask():
    """The part of a resource id that names it within its client, from the server's setup."""
    xcb = ctypes.CDLL("libxcb.so.1")
    xcb.xcb_connect.restype = ctypes.c_void_p
    xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    xcb.xcb_get_setup.restype = ctypes.c_void_p
    xcb.xcb_get_setup.argtypes = [ctypes.c_void_p]
    xcb.xcb_disconnect.argtypes = [ctypes.c_void_p]
    connection = xcb.xcb_connect(None, None)
    mask = ctypes.c_uint32.from_address(xcb.xcb_get_setup(connection) + 16).value
    xcb.xcb_disconnect(connection)
    return mask


class Traffic(QAbstractNativeEventFilter):
    """Who asked for the clipboard since the last copy, and when it was last asked for or
    read from, as the X events tell."""

    def __init__(self, mask):
        super().__init__()
        self.mask = mask
        self.clients = set()
        self.since = QElapsedTimer()
        self.since.start()

    def nativeEventFilter(self, kind, message):
        if kind == b"xcb_generic_event_t":
            address = int(message)
            event = ctypes.c_uint8.from_address(address).value & 0x7F
            if event == SELECTION_REQUEST:
                requestor = ctypes.c_uint32.from_address(address + 12).value
                self.clients.add(requestor & ~self.mask)
            if event in (SELECTION_REQUEST, PROPERTY_NOTIFY):
                self.since.restart()
        return False, 0


def main():
    app = QApplication(sys.argv[:1])
    clipboard = QApplication.clipboard()
    traffic = Traffic(resource_id_mask() if QApplication.platformName() == "xcb" else 0)
    QAbstractEventDispatcher.instance().installNativeEventFilter(traffic)
    quiet = QTimer()
    quiet.setInterval(20)
    wanted = [0, 0]  # milliseconds, programs

    def check_quiet():
        if len(traffic.clients) >= wanted[1] and traffic.since.elapsed() >= wanted[0]:
            quiet.stop()
            print("quiet", flush=True)

    quiet.timeout.connect(check_quiet)

    def command(line):
        words = line.split()
        if not words:
            return
        if words[0] in ("copy", "copy-busy"):
            image = QImage(words[1])
            if image.isNull():
                print("error: cannot read", words[1], flush=True)
                return
            traffic.clients.clear()
            clipboard.setImage(image)
        elif words[0] in ("copy-png", "copy-cut"):
            data = QMimeData()
            with open(words[1], "rb") as f:
                content = f.read()
            if words[0] == "copy-cut":
                content = content[:int(words[2])]
            data.setData("image/png", content)
            clipboard.setMimeData(data)
        elif words[0] == "quiet":
            wanted[:] = [int(words[1]), int(words[2])]
            quiet.start()
            return
        elif words[0] == "quit":
            print("quitting", flush=True)
            QCoreApplication.quit()
            return
        else:
            print("error: unknown command", words[0], flush=True)
            return
        print("copied", flush=True)
        if words[0] == "copy-busy":
            time.sleep(int(words[2]) / 1000)
            print("free", flush=True)

    def readable():
        line = sys.stdin.readline()
        if not line:
            QCoreApplication.quit()
            return
        command(line)

    notifier = QSocketNotifier(sys.stdin.fileno(), QSocketNotifier.Read)
    notifier.activated.connect(readable)

    started = []

    def start():
        # Once: a window gets the focus again each time a seat's keyboard comes and goes.
        if started:
            return
        started.append(True)
        notifier.setEnabled(True)
        print("ready", flush=True)

    if "--window" in sys.argv:
        # A Wayland compositor takes a selection only from the client that has the focus.
        notifier.setEnabled(False)
        window = QWidget()
        window.setWindowTitle("qt5_owner")
        window.resize(200, 100)
        app.focusWindowChanged.connect(lambda focused: focused and start())
        window.show()
    else:
        start()
    app.exec_()


main()

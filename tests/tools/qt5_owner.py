#!/usr/bin/python3
# Test tool: a real Qt 5 program that owns the clipboard (with --window it shows a window and
# waits for its focus first, as a Wayland client must). It reads commands, one a line, on
# standard input and answers each on standard output once done:
#   copy FILE         QClipboard.setImage of the picture in FILE
#   copy-png FILE     the file's bytes offered as image/png alone (setMimeData)
#   copy-busy FILE MS setImage, then the event loop blocked for MS milliseconds
#   quiet MS          answers once no program has asked for the clipboard or taken a piece
#                     of it for MS milliseconds (X11 only): a manager that keeps a copy has it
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


class Traffic(QAbstractNativeEventFilter):
    """When the clipboard was last asked for or read from, as the X events tell."""

    def __init__(self):
        super().__init__()
        self.since = QElapsedTimer()
        self.since.start()

    def nativeEventFilter(self, kind, message):
        if kind == b"xcb_generic_event_t":
            if ctypes.c_uint8.from_address(int(message)).value & 0x7F in (SELECTION_REQUEST,
                                                                           PROPERTY_NOTIFY):
                self.since.restart()
        return False, 0


def main():
    app = QApplication(sys.argv[:1])
    clipboard = QApplication.clipboard()
    traffic = Traffic()
    QAbstractEventDispatcher.instance().installNativeEventFilter(traffic)
    quiet = QTimer()
    quiet.setInterval(20)
    quiet_ms = [0]

    def check_quiet():
        if traffic.since.elapsed() >= quiet_ms[0]:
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
            clipboard.setImage(image)
        elif words[0] == "copy-png":
            data = QMimeData()
            with open(words[1], "rb") as f:
                data.setData("image/png", f.read())
            clipboard.setMimeData(data)
        elif words[0] == "quiet":
            quiet_ms[0] = int(words[1])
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

    def start():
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

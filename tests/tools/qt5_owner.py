#!/usr/bin/python3
# Test tool: a real Qt 5 program that owns the clipboard (with --window it shows a window and
# waits for its focus first, as a Wayland client must). It reads commands, one a line, on
# standard input and answers each on standard output once done:
#   copy FILE         QClipboard.setImage of the picture in FILE
#   copy-png FILE     the file's bytes offered as image/png alone (setMimeData)
#   copy-busy FILE MS setImage, then the event loop blocked for MS milliseconds
#   quit              leaves, handing the clipboard to a clipboard manager as Qt does
import sys
import time

from PyQt5.QtCore import QCoreApplication, QMimeData, QSocketNotifier
from PyQt5.QtGui import QImage
from PyQt5.QtWidgets import QApplication, QWidget


def main():
    app = QApplication(sys.argv[:1])
    clipboard = QApplication.clipboard()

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

#!/usr/bin/env python3
"""A Qt 5 program that copies pictures as a user would, for the end-to-end tests: a window
that says "focused" once it has the keyboard focus (the compositor takes a selection only
from the focused client), then, for each line "copy FILE" on standard input, puts the
file's picture on the clipboard as an image (Qt offers it in its own formats and encodes
it when asked) and says "copied". It quits at the end of its input.
Usage: qt5_copy.py"""
import sys

from PyQt5.QtCore import QSocketNotifier
from PyQt5.QtGui import QImage
from PyQt5.QtWidgets import QApplication, QWidget


class Window(QWidget):
    def __init__(self):
        super().__init__()
        self.setWindowTitle("qt5 copy")
        self.resize(200, 120)
        self.focused = False

    def event(self, event):
        if event.type() == event.WindowActivate and not self.focused:
            self.focused = True
            say("focused")
        return super().event(event)


def say(line):
    print(line, flush=True)


def main():
    app = QApplication(sys.argv)
    window = Window()
    window.show()

    def command():
        line = sys.stdin.readline()
        if not line:
            app.quit()
            return
        verb, _, path = line.strip().partition(" ")
        if verb == "copy":
            image = QImage(path)
            if image.isNull():
                say("unreadable " + path)
                return
            app.clipboard().setImage(image)
            say("copied")

    notifier = QSocketNotifier(sys.stdin.fileno(), QSocketNotifier.Read)
    notifier.activated.connect(command)
    return app.exec_()


if __name__ == "__main__":
    sys.exit(main())

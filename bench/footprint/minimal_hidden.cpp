// The baseline for Velamo's idle footprint: a Qt Widgets program that creates one window,
// keeps it hidden and waits in its event loop.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("minimal");
    return app.exec();
}

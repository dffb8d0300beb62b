#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velamo");
    QWidget window;
    window.setWindowTitle("Velamo");
    window.show();
    return app.exec();
}

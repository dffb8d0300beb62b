// Test tool: offers several formats on the CLIPBOARD at once, as many programs do (text
// together with a picture), and keeps them until another program takes the clipboard.
// Usage: clip_owner MIME=FILE [MIME=FILE ...]
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto* data = new QMimeData;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const qsizetype eq = arg.indexOf('=');
        QFile file(arg.mid(eq + 1));
        if (eq <= 0 || !file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "clip_owner: bad argument %s\n", argv[i]);
            return 2;
        }
        data->setData(arg.left(eq), file.readAll());
    }
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setMimeData(data, QClipboard::Clipboard);
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [clipboard] {
        if (!clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    return app.exec();
}

// One Wayland capture as Velamo makes it: connect, bind data control, and fetch the PNG the
// clipboard holds (the start-up read), timed from the start to the last byte. Prints the
// microseconds and the bytes read; exits 1 when nothing was read.
#include "platform/wayland/clipboard.h"
#include "platform/wayland/data_control.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QElapsedTimer clock;
    clock.start();
    auto control = velamo::DataControl::connectToDisplay();
    if (!control)
        return 1;
    velamo::WaylandClipboard clipboard(std::move(control));
    qsizetype bytes = 0;
    // What the clipboard holds at start comes as a change, fetched beside the loop.
    QObject::connect(&clipboard, &velamo::Clipboard::changed,
                     [&](const velamo::ClipboardHolding& holding) {
                         bytes = holding.bytes.size();
                         app.quit();
                     });
    clipboard.setFetchChooser([](const QStringList& formats) {
        return formats.contains("image/png") ? QStringList{"image/png"} : QStringList();
    });
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);
    app.exec();
    const qint64 took = clock.nsecsElapsed() / 1000;
    std::printf("%lld %lld\n", static_cast<long long>(took), static_cast<long long>(bytes));
    return bytes > 0 ? 0 : 1;
}

#include "platform/display_depth.h"

#include <QGuiApplication>
#include <QScreen>

namespace velamo {

namespace {

std::optional<int>& depthOverride() {
    static std::optional<int> depth;
    return depth;
}

} // namespace

int displayDepth() {
    if (depthOverride())
        return *depthOverride();
    // Without a real display (offscreen, minimal) the screen's depth is made up.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() == QLatin1String("offscreen") ||
        QGuiApplication::platformName() == QLatin1String("minimal"))
        return 24;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int depth = screen ? screen->depth() : 0;
    return depth > 0 ? depth : 24;
}

void setDisplayDepthOverride(std::optional<int> depth) {
    depthOverride() = depth;
}

ScopedDisplayDepth::ScopedDisplayDepth(int depth) : previous_(depthOverride()) {
    depthOverride() = depth;
}

ScopedDisplayDepth::~ScopedDisplayDepth() {
    depthOverride() = previous_;
}

} // namespace velamo

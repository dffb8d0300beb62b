/*
 * Loads the catalogue from Qt's own translations folder, then installs it; either step failing
 * gives nullptr.
 */
#include "app/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace velamo {

QTranslator* installQtTranslation(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_tr"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // Otherwise its parent would keep the useless translator until exit.
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace velamo

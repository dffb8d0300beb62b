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
        delete translator;
        return nullptr;
    }
    // Installed later, so asked first: it only adds what qtbase_tr lacks.
    auto* extra = new QTranslator(&app);
    if (!extra->load(QStringLiteral(":/translations/qt_extra_tr.qm")) ||
        !QCoreApplication::installTranslator(extra))
        delete extra;
    return translator;
}

} // namespace velamo

#include "app/traduzioniqt.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace offertix {

TraduzioniQt::TraduzioniQt(const QLocale& lingua) {
    // The C locale has no language: a start in it looks for no file.
    if (lingua.language() == QLocale::C)
        return;
    // "qtbase" holds the widgets' and dialogs' texts; the catch-all "qt_" file would also pull
    // in the translations of modules the program does not use.
    if (m_qt.load(lingua, QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_installate = QCoreApplication::installTranslator(&m_qt);
}

TraduzioniQt::~TraduzioniQt() {
    if (m_installate)
        QCoreApplication::removeTranslator(&m_qt);
}

} // namespace offertix

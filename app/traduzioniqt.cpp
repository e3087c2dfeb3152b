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
    // A program that carries its Qt (on Windows) keeps the files in translations\ beside it:
    // there the Qt prefix this Qt was built for is the build machine's, or a folder derived
    // from where Qt's DLL sits, and may hold another Qt's files or none. A system's Qt (Debian)
    // keeps them at its own prefix, and no translations folder sits beside /usr/bin's programs.
    const QStringList cartelle{QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& cartella : cartelle) {
        if (m_qt.load(lingua, QStringLiteral("qtbase"), QStringLiteral("_"), cartella)) {
            m_installate = QCoreApplication::installTranslator(&m_qt);
            break;
        }
    }
}

TraduzioniQt::~TraduzioniQt() {
    if (m_installate)
        QCoreApplication::removeTranslator(&m_qt);
}

} // namespace offertix

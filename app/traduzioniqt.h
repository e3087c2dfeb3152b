#pragma once
// Qt's own words in the user's language: the file, print and colour dialogs and the text
// fields' context menus come from Qt, whose translations the system keeps beside Qt
// (Debian's qt6-translations-l10n), or that travel with the program in translations\ beside
// it (the Windows program). Owns the translator for as long as it is installed.

#include <QLocale>
#include <QTranslator>

namespace offertix {

class TraduzioniQt {
public:
    // Installs Qt's translation for the language of `lingua` (by default the program's, which
    // follows the user's regional settings) when the system has one; else Qt stays English.
    explicit TraduzioniQt(const QLocale& lingua = QLocale());
    ~TraduzioniQt();
    TraduzioniQt(const TraduzioniQt&) = delete;
    TraduzioniQt& operator=(const TraduzioniQt&) = delete;

    bool installate() const { return m_installate; }

private:
    QTranslator m_qt;
    bool m_installate = false;
};

} // namespace offertix

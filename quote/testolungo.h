#pragma once
// A several-line field of the quote's windows (an address, the terms, the notes): Tab moves
// on to the next field instead of typing a tab, as in the one-line fields around it.

#include <QPlainTextEdit>

namespace offertix {

inline QPlainTextEdit* testoLungo(QWidget* genitore, const QString& nome, int righe) {
    auto* t = new QPlainTextEdit(genitore);
    t->setObjectName(nome);
    t->setTabChangesFocus(true);
    t->setMinimumHeight(t->fontMetrics().lineSpacing() * righe + 12);
    return t;
}

} // namespace offertix

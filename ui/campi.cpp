#include "ui/campi.h"

#include "core/messaggi.h"
#include "core/numeri.h"
#include "core/parametri.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

namespace offertix::Campi {

Testi leggi(const QWidget* finestra) {
    Testi testi;
    for (const QLineEdit* c : finestra->findChildren<QLineEdit*>())
        if (c->objectName().startsWith(QLatin1String("txt")))
            testi.insert(c->objectName(), c->text());
    return testi;
}

void scrivi(QWidget* finestra, const Testi& testi) {
    for (auto it = testi.cbegin(); it != testi.cend(); ++it) {
        auto* c = finestra->findChild<QLineEdit*>(it.key());
        if (c && c->text() != it.value())
            c->setText(it.value());
    }
}

std::optional<Guasto> riga(const Testi& testi, const QStringList& colonne, Riga& riga) {
    Riga risultato;
    for (const QString& colonna : colonne) {
        const QString nome = QStringLiteral("txt") + colonna.mid(1);
        const QString t = testi.value(nome);
        if (t.isEmpty()) {
            risultato.insert(colonna, std::nullopt);
            continue;
        }
        const auto valore = Numeri::leggi(t);
        if (!valore)
            return Guasto{Guasto::Tipo::CampoNonNumero, nome, 0, t};
        risultato.insert(colonna, valore);
    }
    riga = risultato;
    return std::nullopt;
}

void mostra(QWidget* finestra, const Riga& riga) {
    for (auto it = riga.cbegin(); it != riga.cend(); ++it) {
        auto* c = finestra->findChild<QLineEdit*>(QStringLiteral("txt") + it.key().mid(1));
        if (c)
            c->setText(it.value() ? Numeri::mostra(*it.value()).value_or(QString()) : QString());
    }
}

namespace {

// The offending text as a message quotes it: a box a few lines high, whatever was typed or
// pasted. Long texts are cut, and control characters, which a box would swallow or break a
// line on, show as the replacement character.
QString citazione(const QString& testo) {
    constexpr qsizetype Massimo = 40; // characters, not UTF-16 units: an emoji is not split
    QList<uint> caratteri = testo.toUcs4();
    const bool tagliato = caratteri.size() > Massimo;
    if (tagliato)
        caratteri.resize(Massimo);
    for (uint& c : caratteri)
        if (QChar::category(char32_t(c)) == QChar::Other_Control)
            c = 0xFFFD;
    QString citato =
        QString::fromUcs4(reinterpret_cast<const char32_t*>(caratteri.constData()), caratteri.size());
    if (tagliato)
        citato += QStringLiteral("… (%1 caratteri)").arg(testo.toUcs4().size());
    return citato;
}

} // namespace

QString testo(const Guasto& guasto, const NomeCampo& nome) {
    switch (guasto.tipo) {
    case Guasto::Tipo::CampoNonNumero:
        if (guasto.testo.trimmed().isEmpty())
            return QStringLiteral("Il campo %1 è vuoto: scrivere un numero !").arg(nome(guasto.campo));
        return QStringLiteral("Il campo %1 non contiene un numero: \"%2\" !")
            .arg(nome(guasto.campo), citazione(guasto.testo));
    case Guasto::Tipo::ParametriAssenti:
        return QStringLiteral("Parametri non impostati: aprire «Parametri» e confermare !");
    case Guasto::Tipo::ParametroNonNumero:
        return QStringLiteral("Il parametro %1 non è impostato: aprire «Parametri» e correggerlo !")
            .arg(Parametri::nomeLeggibile(guasto.parametro));
    case Guasto::Tipo::FuoriScala:
        return QStringLiteral("Il risultato del campo %1 è troppo grande: controllare i valori !")
            .arg(nome(guasto.campo));
    }
    return {};
}

void mettiAFuoco(QWidget* controllo) {
    // Walk up: every stacked page on the way comes to the front. A QTabWidget's pages go
    // through the QTabWidget, or its tab row would stay on the old tab.
    for (QWidget* w = controllo; w && w->parentWidget(); w = w->parentWidget()) {
        if (auto* pila = qobject_cast<QStackedWidget*>(w->parentWidget())) {
            if (auto* schede = qobject_cast<QTabWidget*>(pila->parentWidget()))
                schede->setCurrentWidget(w);
            else
                pila->setCurrentWidget(w);
        }
    }
    controllo->setFocus(Qt::OtherFocusReason);
    if (auto* c = qobject_cast<QLineEdit*>(controllo))
        c->selectAll();
}

void segnala(Messaggi& messaggi, QWidget* finestra, const Guasto& guasto, const NomeCampo& nome) {
    QWidget* campo = guasto.campo.isEmpty() ? nullptr : finestra->findChild<QWidget*>(guasto.campo);
    if (campo)
        mettiAFuoco(campo);
    messaggi.avvisa(testo(guasto, nome));
    if (campo)
        mettiAFuoco(campo);
}

} // namespace offertix::Campi

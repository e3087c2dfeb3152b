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

namespace {

QString campoDellaColonna(const QString& colonna) {
    return QStringLiteral("txt") + colonna.mid(1);
}

// The row from the fields, one (field, column) pair at a time.
template <class Coppie> std::optional<Guasto> rigaDa(const Testi& testi, const Coppie& coppie, Riga& riga) {
    Riga risultato;
    for (const auto& [nome, colonna] : coppie) {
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

void mostraIn(QWidget* finestra, const QString& nome, const std::optional<double>& valore) {
    if (auto* c = finestra->findChild<QLineEdit*>(nome))
        c->setText(valore ? Numeri::mostra(*valore).value_or(QString()) : QString());
}

QList<std::pair<QString, QString>> coppie(const TabellaCampi& tabella) {
    QList<std::pair<QString, QString>> c;
    for (const CampoFoglio* campo : tabella.campi)
        c.append({QLatin1String(campo->nome), QLatin1String(campo->colonna)});
    return c;
}

} // namespace

std::optional<Guasto> riga(const Testi& testi, const QStringList& colonne, Riga& riga) {
    QList<std::pair<QString, QString>> c;
    for (const QString& colonna : colonne)
        c.append({campoDellaColonna(colonna), colonna});
    return rigaDa(testi, c, riga);
}

std::optional<Guasto> riga(const Testi& testi, const TabellaCampi& tabella, Riga& riga) {
    return rigaDa(testi, coppie(tabella), riga);
}

void mostra(QWidget* finestra, const Riga& riga) {
    for (auto it = riga.cbegin(); it != riga.cend(); ++it)
        mostraIn(finestra, campoDellaColonna(it.key()), it.value());
}

void mostra(QWidget* finestra, const TabellaCampi& tabella, const Riga& riga) {
    for (const auto& [nome, colonna] : coppie(tabella))
        if (const auto it = riga.constFind(colonna); it != riga.cend())
            mostraIn(finestra, nome, *it);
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

#include "history/frmconsuntivo.h"

#include "core/messaggi.h"
#include "core/numeri.h"
#include "history/frmrevisione.h"
#include "history/scostamenti.h"
#include "summary/frmcalcolo.h"
#include "ui/aspetto.h"
#include "ui/campi.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace offertix {

namespace {

QLabel* cifra(QWidget* genitore, const QString& nome, const QString& testo = {}) {
    auto* l = new QLabel(testo, genitore);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(90);
    return l;
}

// What a line's difference says when the line does not read.
QString nonNumero() {
    return QStringLiteral("non è un numero");
}

QString campo(int n) {
    return QStringLiteral("txt%1").arg(n);
}

} // namespace

QString frmConsuntivo::importo(const std::optional<double>& v) {
    return v ? QLocale().toString(*v, 'f', 2) : QString();
}

QString frmConsuntivo::percentuale(const std::optional<double>& v) {
    return v ? QLocale().toString(*v, 'f', 1) + QStringLiteral(" %") : QString();
}

std::optional<double> frmConsuntivo::leggi(const QString& testo) {
    if (const auto semplice = Numeri::leggi(testo))
        return semplice;
    const QLocale locale;
    // A display without groups (the C locale) never wrote one: a separator there is a mistake
    // or another country's habit, and either reading of it would be a guess.
    if (locale.numberOptions() & QLocale::OmitGroupSeparator)
        return std::nullopt;
    QLocale conGruppi = locale;
    conGruppi.setNumberOptions(locale.numberOptions() & ~QLocale::RejectGroupSeparator);
    // Qt's reader takes a group separator only at its place in the locale's grouping, so
    // "1.2" or "12.34.567" stay no number in Italian.
    bool ok = false;
    const double valore = conGruppi.toDouble(testo.trimmed(), &ok);
    if (!ok || !std::isfinite(valore))
        return std::nullopt;
    return valore;
}

frmConsuntivo::frmConsuntivo(Archivio& archivio, Messaggi& messaggi, const Revisione& revisione,
                             const QString& descr, QWidget* genitore)
    : QDialog(genitore), m_archivio(archivio), m_messaggi(messaggi), m_revisione(revisione) {
    setObjectName(QStringLiteral("frmConsuntivo"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Consuntivo - %1 - %2").arg(frmRevisione::titolo(revisione), descr));

    auto* griglia = new QGridLayout;
    const QStringList testate = {QStringLiteral("Voce"), QStringLiteral("Preventivo"),
                                 QStringLiteral("Consuntivo"), QStringLiteral("Differenza"),
                                 QStringLiteral("%")};
    for (int c = 0; c < testate.size(); ++c) {
        auto* t = new QLabel(QStringLiteral("<b>%1</b>").arg(testate[c].toHtmlEscaped()), this);
        if (c > 0)
            t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        griglia->addWidget(t, 0, c);
    }
    const auto consuntivo = m_archivio.caricaConsuntivo(revisione.codice, revisione.numero);
    if (!consuntivo)
        m_messaggi.avvisa(QStringLiteral("Impossibile leggere il consuntivo: %1 !").arg(consuntivo.errore()));
    for (int n = 1; n <= 11; ++n) {
        const QString colonna = QStringLiteral("v%1").arg(n);
        auto* voce = new QLabel(frmCalcolo::didascalia(campo(n)), this);
        griglia->addWidget(voce, n, 0);
        griglia->addWidget(
            cifra(this, QStringLiteral("lblPreventivo%1").arg(n), importo(revisione.importi.value(colonna))),
            n, 1);
        auto* effettivo = new QLineEdit(this);
        effettivo->setObjectName(campo(n));
        effettivo->setAlignment(Qt::AlignRight);
        if (consuntivo && *consuntivo)
            if (const auto v = (*consuntivo)->value(colonna))
                effettivo->setText(Numeri::mostra(*v).value_or(QString()));
        griglia->addWidget(effettivo, n, 2);
        m_campi << effettivo;
        m_differenze << cifra(this, QStringLiteral("lblDifferenza%1").arg(n));
        // Wide enough for its mark from the start, so the window need not grow when one comes.
        m_differenze.last()->setMinimumWidth(
            std::max(m_differenze.last()->minimumWidth(),
                     m_differenze.last()->fontMetrics().horizontalAdvance(nonNumero()) + 6));
        m_percentuali << cifra(this, QStringLiteral("lblPercentuale%1").arg(n));
        griglia->addWidget(m_differenze.last(), n, 3);
        griglia->addWidget(m_percentuali.last(), n, 4);
        connect(effettivo, &QLineEdit::textChanged, this, &frmConsuntivo::aggiorna);
        // The totals of the summary stand apart from its items, as on the summary.
        if (n == 8 || n == 9)
            griglia->setRowMinimumHeight(n, 30);
    }
    auto* totale = new QLabel(QStringLiteral("<b>Totale</b>"), this);
    totale->setToolTip(
        QStringLiteral("Il consuntivo di «Costo totale compreso aggiuntivi» quando è dato; altrimenti la "
                       "somma delle voci date («Costo totale stampo» al posto delle otto voci dello "
                       "stampo), confrontata con il preventivo delle stesse voci"));
    griglia->addWidget(totale, 12, 0);
    m_totalePreventivo = cifra(this, QStringLiteral("lblPreventivoTotale"));
    m_totaleConsuntivo = cifra(this, QStringLiteral("lblConsuntivoTotale"));
    m_totaleDifferenza = cifra(this, QStringLiteral("lblDifferenzaTotale"));
    m_totalePercentuale = cifra(this, QStringLiteral("lblPercentualeTotale"));
    griglia->addWidget(m_totalePreventivo, 12, 1);
    griglia->addWidget(m_totaleConsuntivo, 12, 2);
    griglia->addWidget(m_totaleDifferenza, 12, 3);
    griglia->addWidget(m_totalePercentuale, 12, 4);

    auto* pulsanti = new QDialogButtonBox(this);
    auto* conferma = pulsanti->addButton(QStringLiteral("&Conferma"), QDialogButtonBox::AcceptRole);
    conferma->setObjectName(QStringLiteral("cmdConferma"));
    // Enter in a field confirms, as on every window of the program.
    conferma->setDefault(true);
    auto* annulla = pulsanti->addButton(QStringLiteral("&Annulla"), QDialogButtonBox::RejectRole);
    annulla->setObjectName(QStringLiteral("cmdAnnulla"));
    connect(conferma, &QPushButton::clicked, this, &frmConsuntivo::conferma);
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);

    auto* spiegazione = new QLabel(
        QStringLiteral("Costi effettivi dello stampo, voce per voce; una voce lasciata vuota non è data."),
        this);
    auto* colonna = new QVBoxLayout(this);
    colonna->addWidget(spiegazione);
    colonna->addLayout(griglia);
    colonna->addStretch(1);
    colonna->addWidget(pulsanti);
    aggiorna();
}

void frmConsuntivo::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void frmConsuntivo::aggiorna() {
    Riga effettivi;
    QStringList illeggibili;
    for (int n = 1; n <= 11; ++n) {
        QLineEdit* effettivo = m_campi[n - 1];
        const QString testo = effettivo->text();
        const auto v = leggi(testo);
        effettivi.insert(QStringLiteral("v%1").arg(n), v);
        // A line that does not read stays as typed, in red, and says why beside it.
        const bool illeggibile = !v && !testo.trimmed().isEmpty();
        effettivo->setPalette(QPalette());
        effettivo->setToolTip(QString());
        if (illeggibile) {
            Aspetto::colora(effettivo, Aspetto::Rosso);
            effettivo->setToolTip(
                QStringLiteral("Non è un numero: scrivere l'importo come %1 o come %2")
                    .arg(importo(1150000.5), Numeri::mostra(1150000.5).value_or(QString())));
            illeggibili << QStringLiteral("«%1»").arg(frmCalcolo::didascalia(campo(n)));
        }
        m_differenze[n - 1]->setPalette(QPalette());
        if (illeggibile)
            Aspetto::colora(m_differenze[n - 1], Aspetto::Rosso);
    }
    const Scostamenti::Esito11 e = Scostamenti::calcola(m_revisione.importi, effettivi);
    for (int i = 0; i < 11; ++i) {
        const bool illeggibile =
            !effettivi.value(QStringLiteral("v%1").arg(i + 1)) && !m_campi[i]->text().trimmed().isEmpty();
        m_differenze[i]->setText(illeggibile ? nonNumero() : importo(e.righe[size_t(i)].differenza));
        m_percentuali[i]->setText(percentuale(e.righe[size_t(i)].percentuale));
    }
    // A total without a line that was typed is no total: it says so, and which lines it lacks.
    m_totaleConsuntivo->setPalette(QPalette());
    if (!illeggibili.isEmpty()) {
        m_totalePreventivo->clear();
        m_totaleConsuntivo->setText(QStringLiteral("incompleto"));
        Aspetto::colora(m_totaleConsuntivo, Aspetto::Rosso);
        m_totaleConsuntivo->setToolTip(
            QStringLiteral("Non sono numeri: %1").arg(illeggibili.join(QStringLiteral(", "))));
        m_totaleDifferenza->clear();
        m_totalePercentuale->clear();
        return;
    }
    m_totaleConsuntivo->setToolTip(QString());
    const bool dato = e.totale.consuntivo.has_value();
    m_totalePreventivo->setText(dato ? importo(e.totale.preventivo) : QString());
    m_totaleConsuntivo->setText(importo(e.totale.consuntivo));
    m_totaleDifferenza->setText(importo(e.totale.differenza));
    m_totalePercentuale->setText(percentuale(e.totale.percentuale));
}

bool frmConsuntivo::conferma() {
    Riga effettivi;
    for (int n = 1; n <= 11; ++n) {
        const QString testo = m_campi[n - 1]->text();
        if (testo.trimmed().isEmpty()) {
            effettivi.insert(QStringLiteral("v%1").arg(n), std::nullopt);
            continue;
        }
        const auto v = leggi(testo);
        if (!v) {
            Campi::segnala(
                m_messaggi, this, Guasto{Guasto::Tipo::CampoNonNumero, campo(n), 0, testo},
                [](const QString& c) { return QStringLiteral("«%1»").arg(frmCalcolo::didascalia(c)); });
            return false;
        }
        effettivi.insert(QStringLiteral("v%1").arg(n), v);
    }
    const auto esito = m_archivio.salvaConsuntivo(m_revisione.codice, m_revisione.numero, effettivi);
    if (!esito) {
        m_messaggi.avvisa(QStringLiteral("Impossibile salvare il consuntivo: %1 !").arg(esito.errore()));
        return false;
    }
    emit salvato();
    accept();
    return true;
}

} // namespace offertix

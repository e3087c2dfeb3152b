#include "ui/frmdettagliocalcolo.h"

#include "core/numeri.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace offertix {

namespace {

enum Colonna { Voce, Valore, Come };

QString origine(const Traccia& traccia, const Operando& o) {
    switch (o.origine.tipo) {
    case Origine::Tipo::Campo:
        return o.passo >= 0 ? QStringLiteral("calcolato: %1").arg(traccia.passi().at(o.passo).formula)
                            : QStringLiteral("dato del foglio");
    case Origine::Tipo::Parametro:
        return QStringLiteral("parametro %1").arg(o.origine.parametro);
    case Origine::Tipo::Lettura:
        return QStringLiteral("lettura dal CAD o da file");
    case Origine::Tipo::Pubblicato:
        return o.passo >= 0
                   ? QStringLiteral("da un altro foglio: %1").arg(traccia.passi().at(o.passo).formula)
                   : QStringLiteral("da un altro foglio");
    case Origine::Tipo::Costante:
        return QStringLiteral("costante del calcolo");
    case Origine::Tipo::Passo:
        return o.passo >= 0 ? traccia.passi().at(o.passo).formula : QString();
    }
    return {};
}

} // namespace

frmDettaglioCalcolo::frmDettaglioCalcolo(const Traccia& traccia, const QString& campo, QWidget* genitore)
    : QDialog(genitore), m_traccia(traccia) {
    setObjectName(QStringLiteral("frmDettaglioCalcolo"));
    setWindowTitle(QStringLiteral("Dettaglio calcolo"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    m_albero = new QTreeWidget(this);
    m_albero->setObjectName(QStringLiteral("albero"));
    m_albero->setColumnCount(3);
    m_albero->setHeaderLabels(
        {QStringLiteral("Voce"), QStringLiteral("Valore"), QStringLiteral("Formula o origine")});
    m_albero->setUniformRowHeights(true);
    layout->addWidget(m_albero);

    m_avviso = new QLabel(this);
    m_avviso->setObjectName(QStringLiteral("avviso"));
    m_avviso->setWordWrap(true);
    m_avviso->hide();
    layout->addWidget(m_avviso);

    auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Close, this);
    pulsanti->button(QDialogButtonBox::Close)->setText(QStringLiteral("Chiudi"));
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(pulsanti);

    const int passo = m_traccia.passoDi(campo);
    if (passo >= 0) {
        const Passo& p = m_traccia.passi().at(passo);
        auto* radice = new QTreeWidgetItem(m_albero);
        radice->setText(Voce, p.didascalia);
        radice->setText(Valore, mostra(p.risultato, p.unita));
        radice->setText(Come, QStringLiteral("= %1").arg(p.formula));
        QFont grassetto = radice->font(Voce);
        grassetto.setBold(true);
        radice->setFont(Voce, grassetto);
        aggiungiPasso(radice, passo, 0);
    }
    m_albero->expandAll();
    for (int c = 0; c < m_albero->columnCount(); ++c)
        m_albero->resizeColumnToContents(c);
    m_albero->header()->setStretchLastSection(true);
    for (int c = 0; c < m_albero->columnCount(); ++c)
        m_albero->setColumnWidth(c, qMin(m_albero->columnWidth(c) + 16, 600));
    resize(qMin(1300, m_albero->columnWidth(Voce) + m_albero->columnWidth(Valore) +
                          m_albero->columnWidth(Come) + 40),
           420);
}

void frmDettaglioCalcolo::aggiungiPasso(QTreeWidgetItem* voce, int passo, int profondita) {
    // Each step only uses earlier ones, so the tree is finite; the guard is for a damaged trace.
    if (profondita > 64)
        return;
    for (const Operando& o : m_traccia.passi().at(passo).operandi) {
        auto* figlio = new QTreeWidgetItem(voce);
        const QString simbolo = Traccia::simbolo(o.operazione);
        figlio->setText(Voce, simbolo.isEmpty() ? o.didascalia : simbolo + QLatin1Char(' ') + o.didascalia);
        figlio->setText(Valore, mostra(o.valore, o.unita));
        figlio->setText(Come, origine(m_traccia, o));
        figlio->setToolTip(Voce, o.didascalia);
        if (o.passo >= 0 && o.passo < passo)
            aggiungiPasso(figlio, o.passo, profondita + 1);
    }
}

void frmDettaglioCalcolo::avverti(const QString& testo) {
    m_avviso->setText(testo);
    m_avviso->setVisible(!testo.isEmpty());
}

QString frmDettaglioCalcolo::mostra(double valore, const QString& unita) {
    const QString numero = Numeri::mostra(valore).value_or(QStringLiteral("?"));
    return unita.isEmpty() ? numero : numero + QLatin1Char(' ') + unita;
}

} // namespace offertix

#include "history/frmconfronto.h"

#include "core/numeri.h"
#include "history/frmconsuntivo.h"
#include "history/frmrevisione.h"
#include "history/spiegazione.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace offertix {

namespace {

// Each value as the program shows it elsewhere: the summary's amounts as money, as the list of
// revisions and the actual costs show them; a sheet's value and a rate as their sheets do.
QString valore(const QString& tabella, const std::optional<double>& v) {
    if (!v)
        return QStringLiteral("(vuoto)");
    if (tabella == QLatin1String("Totali"))
        return frmConsuntivo::importo(v);
    return Numeri::mostra(*v).value_or(QString());
}

// A share as a signed change in the amount's own form: "+12,5" or "−3,00" for the summary's money.
QString variazione(const QString& tabella, double v) {
    const QString segno = v < 0 ? QStringLiteral("−") : QStringLiteral("+");
    return segno + valore(tabella, std::abs(v));
}

// Which inputs and rates moved an amount and by how much each, the rest held.
QString perche(const Spiegazione::Motivo& m, const QString& tabella,
               const Confronto::Didascalie& didascalie) {
    QStringList parti;
    for (const Spiegazione::Quota& q : m.quote)
        parti << QStringLiteral("%1 %2").arg(Confronto::didascalia(didascalie, q.tabella, q.colonna),
                                             variazione(tabella, q.effetto));
    if (m.congiunto != 0)
        parti << QStringLiteral("insieme %1").arg(variazione(tabella, m.congiunto));
    return parti.join(QStringLiteral("; "));
}

} // namespace

frmConfronto::frmConfronto(const CopiaRevisione& vecchia, const CopiaRevisione& nuova, const QString& descr,
                           const Confronto::Didascalie& didascalie, QWidget* genitore)
    : QWidget(genitore, Qt::Window) {
    setObjectName(QStringLiteral("frmConfronto"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Confronto fra Rev. %1 e Rev. %2 - %3")
                       .arg(vecchia.revisione.numero)
                       .arg(nuova.revisione.numero)
                       .arg(descr));
    const QList<Confronto::Differenza> differenze = Confronto::differenze(vecchia, nuova);

    auto* riassunto = new QLabel(this);
    riassunto->setObjectName(QStringLiteral("lblConfronto"));
    riassunto->setTextFormat(Qt::PlainText);
    riassunto->setText(
        differenze.isEmpty()
            ? QStringLiteral("Nessun valore è cambiato fra le due revisioni.")
            : QStringLiteral("Valori cambiati fra le due revisioni: %1.").arg(differenze.size()));

    QHash<QString, Spiegazione::Motivo> motivi;
    for (const Spiegazione::Motivo& m : Spiegazione::motivi(vecchia, nuova))
        motivi.insert(m.importo, m);

    m_tabella = new QTableWidget(int(differenze.size()), 4, this);
    m_tabella->setObjectName(QStringLiteral("tblConfronto"));
    m_tabella->setHorizontalHeaderLabels({QStringLiteral("Valore"), frmRevisione::titolo(vecchia.revisione),
                                          frmRevisione::titolo(nuova.revisione), QStringLiteral("Perché")});
    m_tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabella->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabella->verticalHeader()->hide();
    for (int i = 0; i < differenze.size(); ++i) {
        const Confronto::Differenza& d = differenze[i];
        auto* nome = new QTableWidgetItem(Confronto::didascalia(didascalie, d.tabella, d.colonna));
        nome->setData(Qt::UserRole, d.tabella + QLatin1Char('.') + d.colonna);
        m_tabella->setItem(i, 0, nome);
        for (int c = 1; c <= 2; ++c) {
            auto* v = new QTableWidgetItem(valore(d.tabella, c == 1 ? d.vecchio : d.nuovo));
            v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_tabella->setItem(i, c, v);
        }
        const QString chiave = d.tabella + QLatin1Char('.') + d.colonna;
        auto* motivo = new QTableWidgetItem(
            motivi.contains(chiave) ? perche(motivi.value(chiave), d.tabella, didascalie) : QString());
        motivo->setToolTip(motivo->text());
        m_tabella->setItem(i, 3, motivo);
    }
    m_tabella->resizeColumnsToContents();
    m_tabella->resizeRowsToContents();
    // The two revisions' columns share one width, so old and new read side by side.
    const int larghezza = std::max(m_tabella->columnWidth(1), m_tabella->columnWidth(2));
    m_tabella->setColumnWidth(1, larghezza);
    m_tabella->setColumnWidth(2, larghezza);
    m_tabella->horizontalHeader()->setStretchLastSection(true);

    auto* colonna = new QVBoxLayout(this);
    colonna->addWidget(riassunto);
    colonna->addWidget(m_tabella, 1);
    // As large as its lines, within a usual screen: the table scrolls beyond.
    int alto = m_tabella->horizontalHeader()->height() + 2 * m_tabella->frameWidth();
    for (int i = 0; i < m_tabella->rowCount(); ++i)
        alto += m_tabella->rowHeight(i);
    m_tabella->setColumnWidth(3, std::min(m_tabella->columnWidth(3), 520));
    const int largo = m_tabella->columnWidth(0) + 2 * larghezza + m_tabella->columnWidth(3) +
                      2 * m_tabella->frameWidth() + m_tabella->verticalScrollBar()->sizeHint().width();
    resize(std::clamp(largo + 24, 480, 1300),
           std::clamp(alto + riassunto->sizeHint().height() + 40, 200, 640));
    // Nothing here is edited: Escape closes, as in a viewer.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
}

} // namespace offertix

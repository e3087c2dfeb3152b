/*
 * Shows the recorded rate changes in a table. The constructor builds the window with an empty
 * table; carica then fills it from Archivio::storiaTariffe and may be called again, since it
 * replaces all the rows. The rate and date texts come from ModelloEffetto's static functions, so a
 * rate reads here as it does in that model. A failed read is reported through Messaggi before the
 * table is touched, so the rows already there stay.
 */
#include "rates/frmstoriatariffe.h"

#include "core/messaggi.h"
#include "core/numeri.h"
#include "rates/modelloeffetto.h"
#include "store/archivio.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace offertix {

// Both references are kept, so archivio and messaggi must outlive the window. Qt::Window makes it
// a window of its own even when it has a parent.
frmStoriaTariffe::frmStoriaTariffe(Archivio& archivio, Messaggi& messaggi, QWidget* parent)
    : QWidget(parent, Qt::Window), m_archivio(archivio), m_messaggi(messaggi) {
    setObjectName(QStringLiteral("frmStoriaTariffe"));
    setWindowTitle(QStringLiteral("Storia delle tariffe"));
    auto* colonna = new QVBoxLayout(this);
    m_tabella = new QTableWidget(0, 6, this);
    m_tabella->setObjectName(QStringLiteral("tblStoria"));
    m_tabella->setHorizontalHeaderLabels(
        {QStringLiteral("Modifica"), QStringLiteral("Data"), QStringLiteral("Utente"),
         QStringLiteral("Tariffa"), QStringLiteral("Valore precedente"), QStringLiteral("Nuovo valore")});
    m_tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabella->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabella->setAlternatingRowColors(true);
    m_tabella->verticalHeader()->hide();
    m_tabella->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    colonna->addWidget(m_tabella, 1);
    auto* sotto = new QHBoxLayout;
    auto* chiudi = new QPushButton(QStringLiteral("C&hiudi"), this);
    chiudi->setObjectName(QStringLiteral("cmdChiudi"));
    sotto->addStretch(1);
    sotto->addWidget(chiudi);
    colonna->addLayout(sotto);
    connect(chiudi, &QPushButton::clicked, this, &QWidget::close);
    resize(860, 420);
}

bool frmStoriaTariffe::carica() {
    const auto storia = m_archivio.storiaTariffe();
    if (!storia) {
        m_messaggi.avvisa(
            QStringLiteral("Impossibile leggere la storia delle tariffe: %1 !").arg(storia.errore()));
        return false;
    }
    m_tabella->setRowCount(0);
    m_tabella->setRowCount(int(storia->size()));
    // An empty side of a change reads "(nessuno)", while a number Numeri::mostra gives no text for
    // leaves the cell blank.
    const auto valore = [](const std::optional<double>& v) {
        return v ? Numeri::mostra(*v).value_or(QString()) : QStringLiteral("(nessuno)");
    };
    // Newest first; within a store, the rates in the sheet's order.
    int riga = 0;
    // Each pass takes one store: inizio goes back to the first entry with the same modifica.
    // Stores 1, 1, 2 give entry 2 on row 0, then entries 0 and 1 on rows 1 and 2. This relies on
    // the history being in ascending order of modifica, with a store's entries adjacent. An empty
    // history starts at -1 and adds no rows.
    for (qsizetype i = storia->size() - 1; i >= 0;) {
        qsizetype inizio = i;
        while (inizio > 0 && storia->at(inizio - 1).modifica == storia->at(i).modifica)
            --inizio;
        for (qsizetype j = inizio; j <= i; ++j, ++riga) {
            const CambioTariffa& c = storia->at(j);
            const QStringList testi{QString::number(c.modifica),
                                    ModelloEffetto::testoData(c.data),
                                    c.utente,
                                    ModelloEffetto::didascaliaTariffa(c.parametro),
                                    valore(c.vecchio),
                                    valore(c.nuovo)};
            for (int k = 0; k < testi.size(); ++k) {
                auto* cella = new QTableWidgetItem(testi[k]);
                if (k == 0 || k >= 4)
                    cella->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                m_tabella->setItem(riga, k, cella);
            }
        }
        i = inizio - 1;
    }
    m_tabella->resizeColumnsToContents();
    m_tabella->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    return true;
}

} // namespace offertix

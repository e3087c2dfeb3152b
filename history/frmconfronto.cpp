#include "history/frmconfronto.h"

#include "core/numeri.h"
#include "history/frmrevisione.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace offertix {

namespace {

QString valore(const std::optional<double>& v) {
    return v ? Numeri::mostra(*v).value_or(QString()) : QStringLiteral("(vuoto)");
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

    m_tabella = new QTableWidget(int(differenze.size()), 3, this);
    m_tabella->setObjectName(QStringLiteral("tblConfronto"));
    m_tabella->setHorizontalHeaderLabels({QStringLiteral("Valore"), frmRevisione::titolo(vecchia.revisione),
                                          frmRevisione::titolo(nuova.revisione)});
    m_tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabella->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabella->verticalHeader()->hide();
    for (int i = 0; i < differenze.size(); ++i) {
        const Confronto::Differenza& d = differenze[i];
        auto* nome = new QTableWidgetItem(Confronto::didascalia(didascalie, d.tabella, d.colonna));
        nome->setData(Qt::UserRole, d.tabella + QLatin1Char('.') + d.colonna);
        m_tabella->setItem(i, 0, nome);
        for (int c = 1; c <= 2; ++c) {
            auto* v = new QTableWidgetItem(valore(c == 1 ? d.vecchio : d.nuovo));
            v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_tabella->setItem(i, c, v);
        }
    }
    m_tabella->resizeColumnsToContents();
    m_tabella->horizontalHeader()->setStretchLastSection(true);

    auto* colonna = new QVBoxLayout(this);
    colonna->addWidget(riassunto);
    colonna->addWidget(m_tabella, 1);
    resize(760, 420);
}

} // namespace offertix

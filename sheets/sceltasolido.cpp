#include "sheets/sceltasolido.h"

#include "core/numeri.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace offertix {

namespace {

QString numero(double x) {
    return Numeri::mostra(x).value_or(QStringLiteral("?"));
}

// Lengths to the thousandth of a millimetre: a bounding box carries the tolerance of its
// edges beyond that.
QString lunghezza(double mm) {
    return numero(std::round(mm * 1000) / 1000);
}

QString ingombro(const std::array<double, 6>& b) {
    return QStringLiteral("%1 × %2 × %3 da (%4; %5; %6)")
        .arg(lunghezza(b[3] - b[0]), lunghezza(b[4] - b[1]), lunghezza(b[5] - b[2]), lunghezza(b[0]),
             lunghezza(b[1]), lunghezza(b[2]));
}

} // namespace

SceltaSolido::SceltaSolido(QWidget* genitore) : m_genitore(genitore) {}

QStringList SceltaSolido::riga(const std::vector<cad::Solido>& solidi, qint32 indice) {
    if (indice == 0) {
        double volume = 0, area = 0;
        std::array<double, 6> b{};
        for (size_t i = 0; i < solidi.size(); ++i) {
            volume += solidi[i].volume * 1000;
            area += solidi[i].area * 100;
            for (int k = 0; k < 3; ++k) {
                b[size_t(k)] = i == 0 ? solidi[i].scatola[size_t(k)] : std::min(b[size_t(k)], solidi[i].scatola[size_t(k)]);
                b[size_t(k + 3)] =
                    i == 0 ? solidi[i].scatola[size_t(k + 3)] : std::max(b[size_t(k + 3)], solidi[i].scatola[size_t(k + 3)]);
            }
        }
        return {QStringLiteral("Tutti insieme"), numero(volume), numero(area), ingombro(b)};
    }
    const cad::Solido& s = solidi[size_t(indice - 1)];
    const QString nome = s.nome.isEmpty() ? QStringLiteral("Solido %1").arg(indice) : s.nome;
    return {nome, numero(s.volume * 1000), numero(s.area * 100), ingombro(s.scatola)};
}

std::optional<qint32> SceltaSolido::chiedi(const std::vector<cad::Solido>& solidi) {
    QDialog finestra(m_genitore);
    finestra.setObjectName(QStringLiteral("dlgSceltaSolido"));
    finestra.setWindowTitle(QStringLiteral("Scelta del solido"));
    auto* colonna = new QVBoxLayout(&finestra);
    auto* testo = new QLabel(QStringLiteral("Ci sono %1 solidi. Scegliere quello da misurare, o tutti insieme:")
                                 .arg(solidi.size()),
                             &finestra);
    testo->setObjectName(QStringLiteral("lblSceltaSolido"));
    colonna->addWidget(testo);
    auto* elenco = new QTreeWidget(&finestra);
    elenco->setObjectName(QStringLiteral("lstSolidi"));
    elenco->setRootIsDecorated(false);
    elenco->setUniformRowHeights(true);
    elenco->setAllColumnsShowFocus(true);
    elenco->setHeaderLabels({QStringLiteral("Solido"), QStringLiteral("Volume (dm3)"),
                             QStringLiteral("Superficie (dm2)"), QStringLiteral("Ingombro (mm)")});
    for (qint32 i = 0; i <= qint32(solidi.size()); ++i) {
        auto* voce = new QTreeWidgetItem(elenco, riga(solidi, i));
        for (int c = 1; c <= 2; ++c)
            voce->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        if (i == 0) {
            QFont grassetto = voce->font(0);
            grassetto.setBold(true);
            voce->setFont(0, grassetto);
        }
    }
    for (int c = 0; c < 4; ++c)
        elenco->resizeColumnToContents(c);
    elenco->setCurrentItem(elenco->topLevelItem(0));
    colonna->addWidget(elenco);
    auto* pulsanti = new QDialogButtonBox(&finestra);
    QPushButton* ok = pulsanti->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    QPushButton* annulla = pulsanti->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    annulla->setObjectName(QStringLiteral("cmdAnnulla"));
    QObject::connect(pulsanti, &QDialogButtonBox::accepted, &finestra, &QDialog::accept);
    QObject::connect(pulsanti, &QDialogButtonBox::rejected, &finestra, &QDialog::reject);
    QObject::connect(elenco, &QTreeWidget::itemDoubleClicked, &finestra, &QDialog::accept);
    colonna->addWidget(pulsanti);
    // Wide enough for every column, and no taller than a dozen lines before it scrolls.
    int larghezza = 0;
    for (int c = 0; c < 4; ++c)
        larghezza += elenco->columnWidth(c);
    const int righe = std::min<int>(int(solidi.size()) + 1, 12);
    const int bordo = 2 * elenco->frameWidth();
    elenco->setMinimumSize(std::min(larghezza + bordo + elenco->verticalScrollBar()->sizeHint().width(), 1000),
                           elenco->header()->sizeHint().height() + righe * elenco->sizeHintForRow(0) + bordo + 2);
    // As small as its lines allow; the user may enlarge it.
    finestra.resize(finestra.minimumSizeHint());
    elenco->setFocus();
    if (finestra.exec() != QDialog::Accepted || !elenco->currentItem())
        return std::nullopt;
    return qint32(elenco->indexOfTopLevelItem(elenco->currentItem()));
}

} // namespace offertix

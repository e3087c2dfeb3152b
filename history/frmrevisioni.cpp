#include "history/frmrevisioni.h"

#include "core/messaggi.h"
#include "history/distintacalcolo.h"
#include "history/frmconfronto.h"
#include "history/frmconsuntivo.h"
#include "history/frmrevisione.h"
#include "history/scostamenti.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace offertix {

namespace {

// The quote's total: "Costo totale compreso aggiuntivi".
const QString Totale = QStringLiteral("v11");

QString conSegno(double v) {
    const QString t = frmConsuntivo::importo(v);
    return v > 0 ? QStringLiteral("+") + t : t;
}

QTableWidgetItem* cella(const QString& testo, bool destra = false) {
    auto* c = new QTableWidgetItem(testo);
    if (destra)
        c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return c;
}

} // namespace

QString frmRevisioni::origine(const Revisione& revisione) {
    switch (revisione.origine) {
    case OrigineRevisione::PreventivoRapido:
        return QStringLiteral("Preventivo rapido");
    case OrigineRevisione::Riprezzo:
        return QStringLiteral("Riprezzo della rev. %1").arg(revisione.daRevisione);
    case OrigineRevisione::Conferma:
        break;
    }
    return QStringLiteral("Conferma");
}

frmRevisioni::frmRevisioni(Archivio& archivio, Messaggi& messaggi, qint32 codice, const QString& descr,
                           Confronto::Didascalie didascalie, QWidget* genitore)
    : QWidget(genitore, Qt::Window), m_archivio(archivio), m_messaggi(messaggi), m_codice(codice),
      m_descr(descr), m_didascalie(std::move(didascalie)) {
    setObjectName(QStringLiteral("frmRevisioni"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Revisioni del modello %1 - %2").arg(codice).arg(descr));

    m_tabella = new QTableWidget(0, 7, this);
    m_tabella->setObjectName(QStringLiteral("tblRevisioni"));
    m_tabella->setHorizontalHeaderLabels({QStringLiteral("Rev."), QStringLiteral("Data"),
                                          QStringLiteral("Utente"), QStringLiteral("Totale"),
                                          QStringLiteral("Differenza"), QStringLiteral("Consuntivo"),
                                          QStringLiteral("Origine")});
    m_tabella->horizontalHeaderItem(3)->setToolTip(QStringLiteral("Costo totale compreso aggiuntivi"));
    m_tabella->horizontalHeaderItem(4)->setToolTip(QStringLiteral("Differenza dalla revisione precedente"));
    m_tabella->horizontalHeaderItem(5)->setToolTip(
        QStringLiteral("Differenza del costo effettivo dal preventivo, quando è stato scritto"));
    m_tabella->horizontalHeaderItem(6)->setToolTip(
        QStringLiteral("Come è nata la revisione: una conferma del preventivo, un preventivo rapido da un file "
                       "o il riprezzo di una revisione precedente alle tariffe del momento"));
    m_tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabella->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabella->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabella->verticalHeader()->hide();
    m_tabella->horizontalHeader()->setStretchLastSection(true);

    auto* apri = new QPushButton(QStringLiteral("&Apri"), this);
    apri->setObjectName(QStringLiteral("cmdApri"));
    auto* confronta = new QPushButton(QStringLiteral("Confronta con la &precedente"), this);
    confronta->setObjectName(QStringLiteral("cmdConfronta"));
    auto* consuntivo = new QPushButton(QStringLiteral("C&onsuntivo..."), this);
    consuntivo->setObjectName(QStringLiteral("cmdConsuntivo"));
    auto* distinta = new QPushButton(QStringLiteral("&Distinta di calcolo..."), this);
    distinta->setObjectName(QStringLiteral("cmdDistinta"));
    distinta->setToolTip(QStringLiteral("Il PDF per l'officina: ogni importo della revisione con la sua formula"));
    auto* chiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("cmdChiudi"));
    auto* riga = new QHBoxLayout;
    riga->addWidget(apri);
    riga->addWidget(confronta);
    riga->addWidget(consuntivo);
    riga->addWidget(distinta);
    riga->addStretch(1);
    riga->addWidget(chiudi);
    auto* colonna = new QVBoxLayout(this);
    colonna->addWidget(m_tabella, 1);
    colonna->addLayout(riga);

    connect(apri, &QPushButton::clicked, this, &frmRevisioni::apri);
    connect(confronta, &QPushButton::clicked, this, &frmRevisioni::confronta);
    connect(consuntivo, &QPushButton::clicked, this, &frmRevisioni::consuntivo);
    connect(distinta, &QPushButton::clicked, this, [this] { this->distinta(); });
    connect(chiudi, &QPushButton::clicked, this, &QWidget::close);
    connect(m_tabella, &QTableWidget::cellDoubleClicked, this, [this] { this->apri(); });
    for (const auto tasto : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* invio = new QShortcut(QKeySequence(tasto), m_tabella, nullptr, nullptr, Qt::WidgetShortcut);
        connect(invio, &QShortcut::activated, this, &frmRevisioni::apri);
    }
    // Nothing here is edited: Escape closes, as in a viewer.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    resize(720, 320);
    ricarica();
}

void frmRevisioni::ricarica() {
    const int scelto = numeroScelto();
    const auto elenco = m_archivio.revisioni(m_codice);
    if (!elenco) {
        m_messaggi.avvisa(
            QStringLiteral("Impossibile leggere le revisioni del modello: %1 !").arg(elenco.errore()));
        return;
    }
    m_revisioni = *elenco;
    QHash<int, Riga> consuntivi;
    for (const Revisione& r : m_revisioni)
        if (const auto c = m_archivio.caricaConsuntivo(m_codice, r.numero); c && *c)
            consuntivi.insert(r.numero, **c);
    m_tabella->setRowCount(int(m_revisioni.size()));
    for (int i = 0; i < m_revisioni.size(); ++i) {
        const Revisione& r = m_revisioni[i];
        const QDateTime quando = QDateTime::fromString(r.data, Qt::ISODate);
        m_tabella->setItem(i, 0, cella(QString::number(r.numero), true));
        m_tabella->setItem(i, 1,
                           cella(quando.isValid()
                                     ? QLocale().toString(quando, QStringLiteral("dd/MM/yyyy HH:mm"))
                                     : r.data));
        m_tabella->setItem(i, 2, cella(r.migrazione ? QStringLiteral("(da un file precedente)") : r.utente));
        const auto totale = r.importi.value(Totale);
        m_tabella->setItem(i, 3, cella(frmConsuntivo::importo(totale), true));
        const auto precedente = i > 0 ? m_revisioni[i - 1].importi.value(Totale) : std::nullopt;
        m_tabella->setItem(i, 4,
                           cella(totale && precedente ? conSegno(*totale - *precedente) : QString(), true));
        QString scostamento;
        if (consuntivi.contains(r.numero)) {
            const auto e = Scostamenti::calcola(r.importi, consuntivi.value(r.numero));
            if (e.totale.differenza)
                scostamento =
                    conSegno(*e.totale.differenza) +
                    (e.totale.percentuale
                         ? QStringLiteral(" (%1)").arg(frmConsuntivo::percentuale(*e.totale.percentuale))
                         : QString());
        }
        m_tabella->setItem(i, 5, cella(scostamento, true));
        m_tabella->setItem(i, 6, cella(origine(r)));
    }
    m_tabella->resizeColumnsToContents();
    if (!m_revisioni.isEmpty())
        scegli(scelto > 0 ? scelto : m_revisioni.last().numero);
}

int frmRevisioni::numeroScelto() const {
    const int riga = m_tabella->currentRow();
    if (riga < 0 || riga >= m_revisioni.size())
        return 0;
    return m_revisioni[riga].numero;
}

void frmRevisioni::scegli(int numero) {
    for (int i = 0; i < m_revisioni.size(); ++i)
        if (m_revisioni[i].numero == numero)
            m_tabella->selectRow(i);
}

std::optional<CopiaRevisione> frmRevisioni::copia(int numero) {
    const auto letta = m_archivio.caricaRevisione(m_codice, numero);
    if (!letta) {
        m_messaggi.avvisa(
            QStringLiteral("Impossibile leggere la revisione %1: %2 !").arg(numero).arg(letta.errore()));
        return std::nullopt;
    }
    if (!*letta) {
        m_messaggi.avvisa(QStringLiteral("La revisione %1 non c'è più !").arg(numero));
        return std::nullopt;
    }
    return **letta;
}

int frmRevisioni::numeroChiesto() {
    const int numero = numeroScelto();
    if (numero == 0)
        m_messaggi.avvisa(QStringLiteral("Seleziona una revisione !"));
    return numero;
}

frmRevisione* frmRevisioni::apri() {
    const int numero = numeroChiesto();
    const auto c = numero ? copia(numero) : std::nullopt;
    if (!c)
        return nullptr;
    auto* finestra = new frmRevisione(m_archivio, m_messaggi, *c, m_descr, m_didascalie, this);
    finestra->setAttribute(Qt::WA_DeleteOnClose);
    finestra->show();
    return finestra;
}

frmConfronto* frmRevisioni::confronta() {
    const int numero = numeroChiesto();
    if (numero == 0)
        return nullptr;
    int precedente = 0;
    for (const Revisione& r : m_revisioni)
        if (r.numero < numero)
            precedente = r.numero;
    if (precedente == 0) {
        m_messaggi.avvisa(
            QStringLiteral("La revisione %1 è la prima: non ce n'è una precedente !").arg(numero));
        return nullptr;
    }
    const auto vecchia = copia(precedente);
    const auto nuova = vecchia ? copia(numero) : std::nullopt;
    if (!nuova)
        return nullptr;
    auto* finestra = new frmConfronto(*vecchia, *nuova, m_descr, m_didascalie, this);
    finestra->show();
    return finestra;
}

int frmRevisioni::distinta() {
    const int numero = numeroChiesto();
    const auto c = numero ? copia(numero) : std::nullopt;
    if (!c)
        return 0;
    const DistintaCalcolo documento(*c, m_descr, m_didascalie);
    const QString proposto =
        QDir::home().filePath(DistintaCalcolo::nomeFile(m_codice, numero, m_descr));
    const QString percorso = percorsoDistinta ? percorsoDistinta(this, proposto)
                                              : QFileDialog::getSaveFileName(
                                                    this, QStringLiteral("Distinta di calcolo in PDF"), proposto,
                                                    QStringLiteral("Documenti PDF (*.pdf)"));
    if (percorso.isEmpty())
        return 0;
    const Esito<int> pagine = documento.esportaPdf(percorso);
    if (!pagine) {
        m_messaggi.avvisa(QStringLiteral("La distinta di calcolo non è stata scritta: %1.").arg(pagine.errore()));
        return 0;
    }
    return *pagine;
}

frmConsuntivo* frmRevisioni::consuntivo() {
    const int numero = numeroChiesto();
    const auto c = numero ? copia(numero) : std::nullopt;
    if (!c)
        return nullptr;
    auto* finestra = new frmConsuntivo(m_archivio, m_messaggi, c->revisione, m_descr, this);
    connect(finestra, &frmConsuntivo::salvato, this, [this] {
        ricarica();
        emit consuntivoSalvato(m_codice);
    });
    finestra->show();
    return finestra;
}

} // namespace offertix

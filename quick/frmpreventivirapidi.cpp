/*
 * Quotes a batch of part files in one table and stores the good ones as models. leggi measures
 * every file, calcolaTutti prices what was measured, and mostra redraws the table from m_voci,
 * which holds the state of each row. A change of rules goes through the last two steps again
 * without touching the files. creaModelli then stores the priced rows one by one, letting events
 * in between them, and m_inCorso and m_annullato carry a request to stop from the buttons to its
 * loop.
 */
#include "quick/frmpreventivirapidi.h"

#include "core/messaggi.h"
#include "core/numeri.h"
#include "quick/frmregolepreventivorapido.h"
#include "quick/registrazionerapida.h"
#include "store/archivio.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace offertix {

frmPreventiviRapidi::frmPreventiviRapidi(Archivio& archivio, Messaggi& messaggi,
                                         cad::MisuratoreRapido& misuratore, SeguitoRapido seguito,
                                         QStringList file, QWidget* genitore)
    : QDialog(genitore, Qt::Window), m_archivio(archivio), m_messaggi(messaggi), m_misuratore(misuratore),
      m_seguito(std::move(seguito)) {
    // The position in m_voci is also the table row and the number modelloCreato sends, so entries
    // must not be reordered or removed later.
    for (const QString& f : file)
        m_voci.push_back(Voce{f, {}, {}, {}, {}});
    setObjectName(QStringLiteral("frmPreventiviRapidi"));
    setWindowTitle(QStringLiteral("Preventivi rapidi"));
    setSizeGripEnabled(true);

    m_elenco = new QTableWidget(int(m_voci.size()), 3, this);
    m_elenco->setObjectName(QStringLiteral("tblPreventivi"));
    m_elenco->setHorizontalHeaderLabels(
        {QStringLiteral("File"), QStringLiteral("Costo totale (€)"), QStringLiteral("Esito")});
    m_elenco->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_elenco->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_elenco->verticalHeader()->hide();
    m_elenco->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_elenco->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_elenco->horizontalHeader()->setStretchLastSection(true);

    auto* nota =
        new QLabel(QStringLiteral("Ogni file è letto con l'apertura lungo Z, il piano di divisione alla "
                                  "sezione più grande e il solido più grande."),
                   this);
    nota->setWordWrap(true);
    m_avanzamento = new QProgressBar(this);
    m_avanzamento->setObjectName(QStringLiteral("prgCreazione"));
    m_avanzamento->setRange(0, int(m_voci.size()));
    m_avanzamento->setValue(0);
    m_esito = new QLabel(this);
    m_esito->setObjectName(QStringLiteral("lblEsito"));
    m_esito->setWordWrap(true);

    m_regole = new QPushButton(QStringLiteral("&Regole..."), this);
    m_regole->setObjectName(QStringLiteral("cmdRegole"));
    m_crea = new QPushButton(QStringLiteral("Crea &modelli"), this);
    m_crea->setObjectName(QStringLiteral("cmdCreaModelli"));
    auto* annulla = new QPushButton(QStringLiteral("Annulla"), this);
    annulla->setObjectName(QStringLiteral("cmdAnnulla"));
    connect(m_regole, &QPushButton::clicked, this, &frmPreventiviRapidi::regole);
    connect(m_crea, &QPushButton::clicked, this, &frmPreventiviRapidi::creaModelli);
    connect(annulla, &QPushButton::clicked, this, &frmPreventiviRapidi::annulla);

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(m_regole);
    pulsanti->addStretch();
    pulsanti->addWidget(m_crea);
    pulsanti->addWidget(annulla);
    auto* colonna = new QVBoxLayout(this);
    colonna->addWidget(nota);
    colonna->addWidget(m_elenco, 1);
    colonna->addWidget(m_avanzamento);
    colonna->addWidget(m_esito);
    colonna->addLayout(pulsanti);
    resize(760, 420);
    mostra();
}

// Measures the files in order, then prices them together. A file that fails keeps its reason in
// motivo and the loop goes on; a stop ends the reading for the files after it as well.
void frmPreventiviRapidi::leggi() {
    bool fermato = false;
    for (Voce& v : m_voci) {
        v.misure.reset();
        if (fermato) {
            v.motivo = QStringLiteral("non letto: lettura interrotta");
            continue;
        }
        auto lette = m_misuratore.misura(v.file, cad::SceltaRapida{});
        if (!lette) {
            // An empty error text is how the measurer reports a stop by the estimator; any other
            // text concerns this file alone.
            fermato = lette.errore().isEmpty();
            v.motivo = fermato ? QStringLiteral("lettura interrotta") : lette.errore();
            continue;
        }
        v.misure = std::move(lette).valore();
    }
    calcolaTutti();
}

// Prices each measured entry that is not yet stored. Rules and rates are read once, before the
// loop, so that the rows priced in one pass share the same figures.
void frmPreventiviRapidi::calcolaTutti() {
    const auto regole = frmRegolePreventivoRapido::attuali(m_archivio, m_messaggi);
    const auto parametri = m_archivio.leggiParametri();
    if (!parametri)
        m_messaggi.avvisa(QStringLiteral("Impossibile leggere i parametri: %1 !").arg(parametri.errore()));
    for (Voce& v : m_voci) {
        // A stored entry keeps the quote it was stored with, and an unread one keeps the reason
        // its reading left.
        if (v.codice || !v.misure)
            continue;
        // Dropped before the new calculation: if that fails, the old total must not stay on show
        // or be stored by creaModelli.
        v.preventivo.reset();
        v.motivo.clear();
        if (!regole || !parametri) {
            v.motivo = QStringLiteral("non calcolato");
            continue;
        }
        Rapido::Preventivo p;
        if (const auto fallito = Rapido::calcola(*v.misure, *regole, *parametri, p))
            v.motivo = Rapido::descrivi(*fallito);
        else
            v.preventivo = std::move(p);
    }
    mostra();
}

// Redraws every row from m_voci and sets the buttons to match. Setting an item replaces the one
// already in the cell, which the table deletes, so this can be called as often as needed.
void frmPreventiviRapidi::mostra() {
    int daCreare = 0;
    for (int i = 0; i < int(m_voci.size()); ++i) {
        const Voce& v = m_voci[size_t(i)];
        auto* file = new QTableWidgetItem(QFileInfo(v.file).fileName());
        file->setToolTip(v.file);
        m_elenco->setItem(i, 0, file);
        QString totale;
        if (v.preventivo)
            if (const auto t = Numeri::leggi(v.preventivo->riepilogo.value(QStringLiteral("txt11"))))
                totale = QLocale().toString(*t, 'f', 2);
        auto* importo = new QTableWidgetItem(totale);
        importo->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_elenco->setItem(i, 1, importo);
        // A stored model comes before a ready quote, and a ready quote before the reason, because
        // a stored entry still holds its quote.
        QString esito = v.motivo;
        if (v.codice)
            esito = QStringLiteral("creato il modello %1").arg(*v.codice);
        else if (v.preventivo)
            esito = QStringLiteral("pronto");
        m_elenco->setItem(i, 2, new QTableWidgetItem(esito));
        // Adds 1 for a row priced but not stored. Of five files with one unreadable and two
        // already stored, two are counted and the button stays on.
        daCreare += v.preventivo && !v.codice;
    }
    // Both buttons are off while models are being made: the loop there lets events through, and a
    // click could otherwise start a second run inside the first or reprice rows about to be
    // stored.
    m_crea->setEnabled(daCreare > 0 && !m_inCorso);
    m_regole->setEnabled(!m_inCorso);
}

void frmPreventiviRapidi::regole() {
    frmRegolePreventivoRapido finestra(m_archivio, m_messaggi, this);
    if (finestra.carica() && finestra.exec() == QDialog::Accepted)
        calcolaTutti();
}

// Stores the priced entries that have no model yet. After a stop or an error, pressing the button
// again takes up just those left over, since the stored ones now have a code.
void frmPreventiviRapidi::creaModelli() {
    std::vector<size_t> daCreare;
    for (size_t i = 0; i < m_voci.size(); ++i)
        if (m_voci[i].preventivo && !m_voci[i].codice)
            daCreare.push_back(i);
    if (daCreare.empty())
        return;
    m_inCorso = true;
    m_annullato = false;
    m_avanzamento->setRange(0, int(daCreare.size()));
    m_avanzamento->setValue(0);
    mostra();
    int creati = 0;
    QString errore;
    std::optional<qint32> ultimo;
    for (size_t k = 0; k < daCreare.size(); ++k) {
        // "Annulla" is heard between two files, never inside one's transaction.
        const QPointer<frmPreventiviRapidi> vivo(this);
        QApplication::processEvents();
        if (!vivo)
            return; // gone with the program
        if (m_annullato)
            break;
        Voce& v = m_voci[daCreare[k]];
        const auto codice = Rapido::registra(m_archivio, Rapido::descrizioneDi(v.file), &*v.preventivo);
        if (!codice) {
            errore = QStringLiteral("Impossibile salvare %1: %2 !")
                         .arg(QFileInfo(v.file).fileName(), codice.errore());
            // The first failure ends the run; the entries after it stay ready for another try.
            break;
        }
        v.codice = *codice;
        ultimo = *codice;
        ++creati;
        m_avanzamento->setValue(int(k) + 1);
        mostra();
        // Sent once the entry has its code and the table shows it, so a listener finds both up to
        // date.
        emit modelloCreato(int(daCreare[k]), *codice);
    }
    m_inCorso = false;
    // Counts the entry that failed as well as those not reached: with five to store and an error
    // on the third, creati is 2 and rimasti is 3.
    const int rimasti = int(daCreare.size()) - creati;
    const QString fatti =
        creati == 1 ? QStringLiteral("Creato 1 modello") : QStringLiteral("Creati %1 modelli").arg(creati);
    m_esito->setText(rimasti == 0 ? fatti + QLatin1Char('.')
                                  : QStringLiteral("%1; %2 non salvati.").arg(fatti).arg(rimasti));
    mostra();
    // Called once for the whole run, with the last code stored, and not at all when nothing was
    // stored.
    if (ultimo && m_seguito.creato)
        m_seguito.creato(*ultimo);
    if (!errore.isEmpty())
        m_messaggi.avvisa(errore);
}

// During a run this just leaves the request for the loop to find; otherwise it closes the window.
void frmPreventiviRapidi::annulla() {
    if (m_inCorso) {
        m_annullato = true;
        return;
    }
    reject();
}

// Esc and the window's close button come here too, not through annulla, so the same check is
// needed.
void frmPreventiviRapidi::reject() {
    // Closing while models are being made waits for the file under way.
    if (m_inCorso) {
        m_annullato = true;
        return;
    }
    QDialog::reject();
}

} // namespace offertix

#include "register/frmelenco.h"

#include "core/messaggi.h"
#include "history/frmrevisioni.h"
#include "register/duplicazione.h"
#include "register/elencomodelli.h"
#include "register/esportazione.h"
#include "register/sceltaesportazione.h"
#include "store/archivio.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDataStream>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace offertix {

namespace {

QString chiediFile(QWidget* finestra) {
    return SceltaEsportazione::chiedi(finestra, QStringLiteral("Esporta l'elenco dei modelli"),
                                      QStringLiteral("Modelli.xlsx"));
}

// The hourglass for as long as the export runs, restored on every path.
struct Clessidra {
    Clessidra() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Clessidra() { QApplication::restoreOverrideCursor(); }
};

// The register's table, which can measure chosen rows of a column as sizeHintForColumn
// measures its rows (same options, same delegate): that one walks up to
// resizeContentsPrecision() rows (a thousand) of a hidden view through the delegate, for every
// column, which made most of the window's opening.
class TabellaModelli : public QTableView {
public:
    using QTableView::QTableView;
    int larghezzaRighe(int colonna, const QList<int>& righe) const {
        ensurePolished();
        QStyleOptionViewItem opzione;
        initViewItemOption(&opzione);
        int larghezza = 0;
        for (const int riga : righe) {
            const QModelIndex i = model()->index(riga, colonna);
            if (i.isValid())
                larghezza = std::max(larghezza, itemDelegateForIndex(i)->sizeHint(opzione, i).width());
        }
        return showGrid() ? larghezza + 1 : larghezza;
    }
};

} // namespace

frmElenco::frmElenco(Archivio& archivio, Messaggi& messaggi, QWidget* parent)
    : QWidget(parent, Qt::Window), m_archivio(archivio), m_messaggi(messaggi), m_sceltaFile(chiediFile) {
    costruisci();
    ricarica();
    m_osservazione = m_archivio.osservaScritture([this] { scritto(); });
    // Another program's commit shows within a couple of seconds: the look is one small read of
    // the file's header, nothing when the register did not change.
    m_sguardo = new QTimer(this);
    m_sguardo->setInterval(2000);
    connect(m_sguardo, &QTimer::timeout, this, [this] { rileggiSeCambiato(false); });
    adattaColonne();
}

void frmElenco::adattaColonne() {
    // Each column as wide as its heading and what it shows; the description takes the rest,
    // and the window grows, within the screen, to show the longest of them whole. What it
    // shows is measured on the rows a window on this screen can show at once and on the rows
    // the model found likeliest the widest of each column: a few dozen rows through the
    // delegate instead of a thousand per column.
    QHeaderView* testata = m_tabella->horizontalHeader();
    const QRect schermo = screen()->availableGeometry();
    QList<int> righe = m_modello->righePiuLarghe();
    const int sulloSchermo =
        std::min(m_modello->mostrati(),
                 schermo.height() / std::max(1, m_tabella->verticalHeader()->defaultSectionSize()) + 1);
    for (int r = 0; r < sulloSchermo; ++r)
        righe << r;
    const auto* tabella = static_cast<const TabellaModelli*>(m_tabella);
    int larghezza = 2 * m_tabella->frameWidth() + m_tabella->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < ElencoModelli::NumeroColonne; ++c) {
        const int adatta = std::max(testata->sectionSizeHint(c), tabella->larghezzaRighe(c, righe));
        if (c != ElencoModelli::Descrizione)
            testata->resizeSection(c, adatta);
        larghezza += adatta;
    }
    const QMargins margini = layout()->contentsMargins();
    const int bordi = margini.left() + margini.right();
    resize(std::clamp(larghezza + bordi, width(), schermo.width() * 9 / 10), height());
}

QByteArray frmElenco::disposizione() const {
    QByteArray dati;
    QDataStream flusso(&dati, QIODevice::WriteOnly);
    QList<int> colonne;
    for (int c = 0; c < ElencoModelli::NumeroColonne; ++c)
        colonne << m_tabella->horizontalHeader()->sectionSize(c);
    flusso << QByteArrayLiteral("elenco 1") << saveGeometry() << colonne;
    return dati;
}

void frmElenco::ripristinaDisposizione(const QByteArray& disposizione) {
    QDataStream flusso(disposizione);
    QByteArray marca, geometria;
    QList<int> colonne;
    flusso >> marca;
    if (marca != "elenco 1") {
        restoreGeometry(disposizione);
        return;
    }
    flusso >> geometria >> colonne;
    if (flusso.status() != QDataStream::Ok)
        return;
    restoreGeometry(geometria);
    if (colonne.size() == ElencoModelli::NumeroColonne)
        for (int c = 0; c < ElencoModelli::NumeroColonne; ++c)
            if (c != ElencoModelli::Descrizione && colonne[c] > 0)
                m_tabella->horizontalHeader()->resizeSection(c, colonne[c]);
}

frmElenco::~frmElenco() = default;

void frmElenco::costruisci() {
    setObjectName(QStringLiteral("frmElenco"));
    setWindowTitle(QStringLiteral("Elenco modelli"));

    m_cerca = new QLineEdit(this);
    m_cerca->setObjectName(QStringLiteral("txtCerca"));
    m_cerca->setPlaceholderText(QStringLiteral("Cerca per codice, descrizione o cliente"));
    m_cerca->setClearButtonEnabled(true);
    auto* etichetta = new QLabel(QStringLiteral("&Cerca:"), this);
    etichetta->setObjectName(QStringLiteral("lblCerca"));
    etichetta->setBuddy(m_cerca);

    m_modello = new ElencoModelli(this);
    m_tabella = new TabellaModelli(this);
    m_tabella->setObjectName(QStringLiteral("tblModelli"));
    m_tabella->setModel(m_modello);
    m_tabella->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabella->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabella->setAlternatingRowColors(true);
    m_tabella->setWordWrap(false);
    // A shortened text keeps its end: "Coperchio per… (copia)" is told from its original.
    m_tabella->setTextElideMode(Qt::ElideMiddle);
    m_tabella->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tabella->verticalHeader()->hide();
    // One height for every row: the view never measures 100,000 rows to lay them out.
    m_tabella->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tabella->verticalHeader()->setDefaultSectionSize(m_tabella->fontMetrics().height() + 6);
    QHeaderView* testata = m_tabella->horizontalHeader();
    testata->setSortIndicator(-1, Qt::AscendingOrder);
    testata->setSortIndicatorShown(true);
    testata->setSectionsClickable(true);
    m_tabella->setSortingEnabled(true);
    const QFontMetrics fm = m_tabella->fontMetrics();
    testata->resizeSection(ElencoModelli::Codice, fm.horizontalAdvance(QStringLiteral("0000000000")) + 16);
    testata->resizeSection(ElencoModelli::Cliente, fm.horizontalAdvance(QLatin1Char('M')) * 14);
    testata->resizeSection(ElencoModelli::Totale,
                           std::max(fm.horizontalAdvance(QStringLiteral("Costo totale stampo")) + 24,
                                    fm.horizontalAdvance(QStringLiteral("0000000,00")) + 16));
    testata->resizeSection(ElencoModelli::Confermato,
                           fm.horizontalAdvance(QStringLiteral("00/00/0000 00:00")) + 24);
    testata->resizeSection(ElencoModelli::Consuntivo,
                           fm.horizontalAdvance(QStringLiteral("Scostamento consuntivo")) + 24);
    testata->setSectionResizeMode(ElencoModelli::Descrizione, QHeaderView::Stretch);
    m_tabella->installEventFilter(this);
    m_cerca->installEventFilter(this);

    m_conteggio = new QLabel(this);
    m_conteggio->setObjectName(QStringLiteral("lblConteggio"));
    auto* esporta = new QPushButton(QStringLiteral("&Esporta..."), this);
    esporta->setObjectName(QStringLiteral("cmdEsporta"));
    esporta->setAutoDefault(false);

    auto* cerca = new QHBoxLayout;
    cerca->addWidget(etichetta);
    cerca->addWidget(m_cerca, 1);
    auto* piede = new QHBoxLayout;
    piede->addWidget(m_conteggio, 1);
    piede->addWidget(esporta);
    auto* colonna = new QVBoxLayout(this);
    colonna->addLayout(cerca);
    colonna->addWidget(m_tabella, 1);
    colonna->addLayout(piede);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mnuElenco"));
    QAction* duplica = m_menu->addAction(QStringLiteral("&Duplica modello"));
    duplica->setObjectName(QStringLiteral("Duplica"));
    QAction* elimina = m_menu->addAction(QStringLiteral("&Elimina"));
    elimina->setObjectName(QStringLiteral("Elimina"));
    m_menu->addSeparator();
    QAction* esportaVoce = m_menu->addAction(QStringLiteral("Es&porta..."));
    esportaVoce->setObjectName(QStringLiteral("Esporta"));
    m_menu->addSeparator();
    QAction* revisioniVoce = m_menu->addAction(QStringLiteral("&Revisioni..."));
    revisioniVoce->setObjectName(QStringLiteral("Revisioni"));
    revisioniVoce->setToolTip(
        QStringLiteral("Le revisioni confermate del modello, il loro confronto e il consuntivo"));
    connect(revisioniVoce, &QAction::triggered, this, &frmElenco::revisioni);

    resize(fm.horizontalAdvance(QLatin1Char('M')) * 70, fm.height() * 36);

    connect(m_cerca, &QLineEdit::textChanged, this, &frmElenco::cerca);
    connect(m_cerca, &QLineEdit::returnPressed, this, &frmElenco::scegliCorrente);
    connect(m_tabella, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            emit scelto(m_modello->codice(i.row()));
    });
    connect(m_tabella, &QWidget::customContextMenuRequested, this, &frmElenco::menuContestuale);
    // Shift+F10 as well as the Menu key: the menu of the current row, beside it.
    connect(
        new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), m_tabella, nullptr, nullptr, Qt::WidgetShortcut),
        &QShortcut::activated, this, [this] {
            const QRect cella = m_tabella->visualRect(m_tabella->currentIndex());
            menuContestuale(cella.isValid() ? cella.center() : QPoint(0, 0));
        });
    connect(m_modello, &QAbstractItemModel::layoutChanged, this, [this] {
        if (const QModelIndex i = m_tabella->currentIndex(); i.isValid())
            m_tabella->scrollTo(i);
    });
    connect(duplica, &QAction::triggered, this, &frmElenco::duplica);
    connect(elimina, &QAction::triggered, this, &frmElenco::elimina);
    connect(esportaVoce, &QAction::triggered, this, &frmElenco::esporta);
    connect(esporta, &QPushButton::clicked, this, &frmElenco::esporta);
}

void frmElenco::ricarica() {
    ++m_ricariche;
    m_daRileggere = false;
    // Taken before the reading: a commit of another program during it makes the next look read
    // again rather than be missed.
    m_versione = m_archivio.versioneAltrui();
    const std::optional<qint32> corrente = codiceCorrente();
    if (const auto errore = m_modello->carica(m_archivio))
        m_messaggi.avvisa(QStringLiteral("Impossibile leggere l'elenco dei modelli: %1 !").arg(*errore));
    if (corrente)
        selezionaCodice(*corrente);
    aggiornaConteggio();
}

std::optional<qint32> frmElenco::codiceCorrente() const {
    const QModelIndex i = m_tabella->currentIndex();
    if (!i.isValid() || !m_tabella->selectionModel()->isRowSelected(i.row(), {}))
        return std::nullopt;
    return m_modello->codice(i.row());
}

void frmElenco::selezionaCodice(qint32 codice) {
    const int riga = m_modello->rigaDi(codice);
    if (riga < 0)
        return;
    const QModelIndex i = m_modello->index(riga, 0);
    m_tabella->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    m_tabella->scrollTo(i);
}

void frmElenco::cerca(const QString& testo) {
    const std::optional<qint32> corrente = codiceCorrente();
    m_modello->filtra(testo);
    if (corrente)
        selezionaCodice(*corrente);
    aggiornaConteggio();
}

void frmElenco::aggiornaConteggio() {
    const QLocale l;
    m_conteggio->setText(m_modello->mostrati() == m_modello->totali()
                             ? QStringLiteral("%1 modelli").arg(l.toString(m_modello->totali()))
                             : QStringLiteral("%1 di %2 modelli")
                                   .arg(l.toString(m_modello->mostrati()), l.toString(m_modello->totali())));
}

void frmElenco::scegliCorrente() {
    if (const auto codice = codiceCorrente()) {
        emit scelto(*codice);
        return;
    }
    // From the search field with a single match, Enter takes it.
    if (m_modello->mostrati() == 1)
        emit scelto(m_modello->codice(0));
}

void frmElenco::menuContestuale(const QPoint& dove) {
    const QModelIndex i = m_tabella->indexAt(dove);
    if (i.isValid())
        selezionaCodice(m_modello->codice(i.row()));
    const bool riga = codiceCorrente().has_value();
    m_menu->findChild<QAction*>(QStringLiteral("Duplica"))->setEnabled(riga);
    m_menu->findChild<QAction*>(QStringLiteral("Elimina"))->setEnabled(riga);
    m_menu->findChild<QAction*>(QStringLiteral("Revisioni"))->setEnabled(riga);
    m_menu->popup(m_tabella->viewport()->mapToGlobal(dove));
}

frmRevisioni* frmElenco::revisioni() {
    const auto codice = codiceCorrente();
    if (!codice) {
        m_messaggi.avvisa(QStringLiteral("Seleziona un modello !"));
        return nullptr;
    }
    const int riga = m_modello->rigaDi(*codice);
    const QString descr = m_modello->data(m_modello->index(riga, ElencoModelli::Descrizione)).toString();
    // The comparison names each value by its field's caption, as the export heads its columns.
    Confronto::Didascalie didascalie;
    const QList<ColonnaEsportata> colonne = Archivio::colonneEsportate();
    const QStringList testate = Esportazione::intestazioni();
    for (int i = 0; i < colonne.size() && i < testate.size(); ++i)
        didascalie.insert(colonne[i].tabella + QLatin1Char('.') + colonne[i].colonna, testate[i]);
    auto* finestra = new frmRevisioni(m_archivio, m_messaggi, *codice, descr, didascalie, this);
    connect(finestra, &frmRevisioni::consuntivoSalvato, this, &frmElenco::ricarica);
    finestra->show();
    return finestra;
}

void frmElenco::duplica() {
    const auto codice = codiceCorrente();
    if (!codice) {
        m_messaggi.avvisa(QStringLiteral("Seleziona un modello !"));
        return;
    }
    const auto nuovo = Duplicazione::duplica(m_archivio, m_messaggi, *codice);
    if (!nuovo)
        return;
    // The main window refills its lists and, with them, this one: reload only if it did not.
    const int ricariche = m_ricariche;
    emit duplicato(*nuovo);
    if (m_ricariche == ricariche)
        ricarica();
    selezionaCodice(*nuovo);
}

void frmElenco::elimina() {
    const auto codice = codiceCorrente();
    if (!codice) {
        m_messaggi.avvisa(QStringLiteral("Seleziona un modello !"));
        return;
    }
    if (!m_messaggi.chiediPrimaDiPerdere(
            QStringLiteral("Vuoi eliminare il modello selezionato e tutti i dati associati ?")))
        return;
    const auto esito = m_archivio.eliminaModello(*codice);
    if (!esito) {
        m_messaggi.avvisa(QStringLiteral("Impossibile eliminare il modello: %1 !").arg(esito.errore()));
        return;
    }
    const int riga = m_tabella->currentIndex().row();
    const int ricariche = m_ricariche;
    if (*esito)
        emit eliminato(*codice);
    if (m_ricariche == ricariche)
        ricarica();
    // The row below the deleted one takes its place, as in any list.
    if (m_modello->mostrati() > 0) {
        const QModelIndex i = m_modello->index(std::min(riga, m_modello->mostrati() - 1), 0);
        m_tabella->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    }
}

void frmElenco::esporta() {
    std::optional<QList<qint32>> codici;
    if (m_modello->mostrati() < m_modello->totali()) {
        const QLocale l;
        if (m_messaggi.chiedi(
                QStringLiteral("Vuoi esportare solo i %1 modelli mostrati ? Con No si esportano tutti "
                               "i %2 modelli.")
                    .arg(l.toString(m_modello->mostrati()), l.toString(m_modello->totali()))))
            codici = m_modello->codiciMostrati();
    } else if (m_tabella->horizontalHeader()->sortIndicatorSection() >= 0 &&
               m_tabella->horizontalHeader()->sortIndicatorSection() < ElencoModelli::NumeroColonne) {
        codici = m_modello->codiciMostrati(); // every row, in the shown order
    }
    const QString percorso = m_sceltaFile ? m_sceltaFile(this) : QString();
    if (percorso.isEmpty())
        return;
    const auto formato = Esportazione::formatoDi(percorso);
    if (!formato) {
        m_messaggi.avvisa(QStringLiteral("Scegliere un file Excel (.xlsx) o CSV (.csv) !"));
        return;
    }
    const int totale = codici ? int(codici->size()) : m_modello->totali();
    Esito<int> scritte = Errore{QString()};
    bool annullata = false;
    {
        // The hourglass until the progress shows (a short export never shows it), then the
        // progress alone, so that its button does not look busy.
        std::optional<Clessidra> clessidra(std::in_place);
        QProgressDialog avanzamento(QStringLiteral("Esportazione dell'elenco in corso…"),
                                    QStringLiteral("Annulla"), 0, std::max(totale, 1), this);
        avanzamento.setObjectName(QStringLiteral("frmAvanzamento"));
        avanzamento.setWindowTitle(QStringLiteral("Offertix"));
        // Nothing else of the program may write while the export reads the register.
        avanzamento.setWindowModality(Qt::ApplicationModal);
        avanzamento.setMinimumDuration(m_attesaAvanzamento);
        avanzamento.setAutoClose(false);
        avanzamento.setAutoReset(false);
        avanzamento.setValue(0);
        m_esportazione = true;
        scritte = Esportazione::scrivi(m_archivio, codici, percorso, *formato, [&](int righe) {
            // Once shown, each update also handles the window's events (the button among them):
            // every 64 rows costs little and answers at once.
            if (righe % 64 != 0)
                return true;
            if (righe > avanzamento.maximum())
                avanzamento.setMaximum(righe); // models added by another program meanwhile
            avanzamento.setValue(righe);
            if (clessidra && avanzamento.isVisible())
                clessidra.reset();
            if (!avanzamento.wasCanceled())
                return true;
            // What is left (closing the workbook, removing it) takes a moment: the hourglass
            // says so where the progress window was.
            clessidra.emplace();
            // The progress window is hidden: the windows under it are drawn again before that
            // moment of work, not after.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
            return false;
        });
        annullata = avanzamento.wasCanceled();
        m_esportazione = false;
    }
    rileggiSeScritto(); // what this program wrote meanwhile, if anything
    // Stopped by the user, who knows: nothing was written and nothing is to say.
    if (!scritte && annullata && scritte.errore() == Esportazione::annullata())
        return;
    if (!scritte) {
        m_messaggi.avvisa(QStringLiteral("Impossibile esportare l'elenco: %1 !").arg(scritte.errore()));
        return;
    }
    m_messaggi.avvisa(QStringLiteral("Esportati %1 modelli in %2 !")
                          .arg(QLocale().toString(*scritte), QDir::toNativeSeparators(percorso)));
}

void frmElenco::scritto() {
    m_daRileggere = true;
    if (m_rileggiInAttesa)
        return;
    m_rileggiInAttesa = true;
    QTimer::singleShot(0, this, &frmElenco::rileggiSeScritto);
}

void frmElenco::rileggiSeScritto() {
    m_rileggiInAttesa = false;
    // Never while an export reads the register: the progress window handles events, and a
    // query on the connection would cut the export's (a server's results are lost). The
    // export looks again once it is done.
    if (m_esportazione)
        return;
    // Read meanwhile (the main window refills it with its lists), or not seen now: nothing yet.
    if (m_daRileggere && isVisible() && !isMinimized())
        ricarica();
}

void frmElenco::rileggiSeCambiato(bool altrimenti) {
    if (m_esportazione)
        return;
    if (m_daRileggere) {
        rileggiSeScritto();
        return;
    }
    const auto versione = m_archivio.versioneAltrui();
    if (versione ? versione != m_versione : altrimenti)
        ricarica();
}

bool frmElenco::event(QEvent* evento) {
    switch (evento->type()) {
    case QEvent::WindowActivate:
        rileggiSeCambiato(true);
        break;
    case QEvent::WindowStateChange:
        if (!isMinimized())
            rileggiSeScritto();
        break;
    default:
        break;
    }
    return QWidget::event(evento);
}

void frmElenco::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    rileggiSeScritto();
    m_sguardo->start();
}

void frmElenco::hideEvent(QHideEvent* evento) {
    m_sguardo->stop();
    QWidget::hideEvent(evento);
}

void frmElenco::closeEvent(QCloseEvent* evento) {
    emit chiusa(disposizione());
    QWidget::closeEvent(evento);
}

bool frmElenco::eventFilter(QObject* oggetto, QEvent* evento) {
    if (evento->type() != QEvent::KeyPress)
        return QWidget::eventFilter(oggetto, evento);
    const auto* tasto = static_cast<QKeyEvent*>(evento);
    if (oggetto == m_tabella) {
        switch (tasto->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            scegliCorrente();
            return true;
        case Qt::Key_Home:
        case Qt::Key_End:
            // The first and the last model, not the first and the last column.
            if (m_modello->mostrati() > 0) {
                const int riga = tasto->key() == Qt::Key_Home ? 0 : m_modello->mostrati() - 1;
                selezionaCodice(m_modello->codice(riga));
            }
            return true;
        default:
            break;
        }
    } else if (oggetto == m_cerca) {
        // From the search field the arrows and the page keys move in the table.
        switch (tasto->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            m_tabella->setFocus(Qt::OtherFocusReason);
            if (!m_tabella->currentIndex().isValid() && m_modello->mostrati() > 0) {
                selezionaCodice(m_modello->codice(0));
                return true;
            }
            QApplication::sendEvent(m_tabella, evento);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(oggetto, evento);
}

} // namespace offertix

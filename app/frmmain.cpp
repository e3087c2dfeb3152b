#include "app/frmmain.h"

#include "app/listamodelli.h"
#include "core/messaggi.h"
#include "core/numeri.h"
#include "core/statopreventivo.h"
#include "store/apertura.h"
#include "store/archivio.h"
#include "store/elencocompatto.h"
#include "ui/aspetto.h"
#include "register/duplicazione.h"
#include "register/frmelenco.h"
#include "quick/avviorapido.h"
#include "ui/campi.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

namespace offertix {

using namespace Aspetto;

namespace {

// Keeps the boxes' text parts blank while their lists fill. Filling a list makes its box select
// the first entry and lay out that entry's text, which the window clears right after; it would
// be the first text shaped in the boxes' font, and that reads the font's tables: about 0.15 MB
// and 2-3% of the start with a register of 100,000 models, for a text never shown.
class SenzaTesto {
public:
    explicit SenzaTesto(std::initializer_list<QLineEdit*> caselle) {
        for (QLineEdit* c : caselle)
            if (c) {
                m_caselle.push_back({c, c->echoMode()});
                c->setEchoMode(QLineEdit::NoEcho);
            }
    }
    ~SenzaTesto() {
        for (const auto& [casella, modo] : m_caselle)
            casella->setEchoMode(modo);
    }
    SenzaTesto(const SenzaTesto&) = delete;
    SenzaTesto& operator=(const SenzaTesto&) = delete;

private:
    std::vector<std::pair<QLineEdit*, QLineEdit::EchoMode>> m_caselle;
};

QComboBox* casella(QWidget* genitore, const QString& nome, ListaModelli* voci, int l, int t, int w, int h) {
    auto* c = new QComboBox(genitore);
    c->setObjectName(nome);
    c->setModel(voci);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setFont(carattere(9.75));
    c->setGeometry(rettangolo(l, t, w, h));
    return c;
}

} // namespace

frmMain::frmMain(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi, FinestreMain finestre,
                 QWidget* parent)
    : frmMain(archivio, nullptr, stato, messaggi, std::move(finestre), parent) {}

frmMain::frmMain(Apertura& apertura, StatoPreventivo& stato, Messaggi& messaggi, FinestreMain finestre,
                 QWidget* parent)
    : frmMain(apertura.archivio(), &apertura, stato, messaggi, std::move(finestre), parent) {}

frmMain::frmMain(Archivio& archivio, Apertura* apertura, StatoPreventivo& stato, Messaggi& messaggi,
                 FinestreMain finestre, QWidget* parent)
    : QMainWindow(parent), m_archivio(archivio), m_apertura(apertura), m_stato(stato), m_messaggi(messaggi),
      m_finestre(std::move(finestre)) {
    costruisci();
    CaricaTutto();
    m_stato.CodiceModello = 0;
    m_stato.DescrModello.clear();
    m_stato.TotaliValidi = true;
}

frmMain::~frmMain() {
    // A box reports the text left in it when its focus goes, and the focus goes only as
    // QWidget's destructor deletes the boxes, after this one: the window would then choose a
    // model half destroyed. The boxes speak to it no more from here.
    m_codice->disconnect(this);
    m_descr->disconnect(this);
    // Windows still open go with the program, without their own close handling.
    for (auto& finestra : m_aperte)
        delete finestra.data();
    delete m_azienda.data();
    delete m_offerta.data();
    delete m_elenco.data();
    delete m_rapido.data();
}

void frmMain::costruisci() {
    setObjectName(QStringLiteral("frmMain"));
    // On a shop's server the title also says which register is open.
    setWindowTitle(m_archivio.suServer() ? QStringLiteral("Preventivo — ") + m_archivio.percorso()
                                         : QStringLiteral("Preventivo"));

    auto* centro = new QWidget(this);
    centro->setObjectName(QStringLiteral("centro"));
    setCentralWidget(centro);

    QGroupBox* frame1 = cornice(centro, QStringLiteral("Frame1"), QString(), 0, 120, 9855, 2295);
    etichetta(frame1, QStringLiteral("Label1"), QStringLiteral("Codice"), 240, 240, 1455, 255);
    m_codici = new ListaModelli(ListaModelli::Voce::Codice, this);
    m_descrizioni = new ListaModelli(ListaModelli::Voce::Descrizione, this);
    m_codice = casella(frame1, QStringLiteral("cboCodice"), m_codici, 240, 480, 1575, 360);
    etichetta(frame1, QStringLiteral("Label2"), QStringLiteral("Descrizione"), 2040, 240, 1575, 255);
    m_descr = casella(frame1, QStringLiteral("cboDescr"), m_descrizioni, 2040, 480, 6135, 360);
    QPushButton* nuovo =
        pulsante(frame1, QStringLiteral("cmdNuovo"), QStringLiteral("&Nuovo"), 8400, 360, 1215, 495);
    QPushButton* salva =
        pulsante(frame1, QStringLiteral("cmdSalva"), QStringLiteral("&Salva"), 8400, 960, 1215, 495);
    QPushButton* elimina =
        pulsante(frame1, QStringLiteral("cmdElimina"), QStringLiteral("&Elimina"), 8400, 1560, 1215, 495);

    QPushButton* c5 =
        pulsante(centro, QStringLiteral("Command5"), QStringLiteral("&Parametri"), 3480, 2760, 2895, 615);
    QPushButton* c1 = pulsante(centro, QStringLiteral("Command1"),
                               QStringLiteral("1) Calcolo costi di lavorazione"), 3480, 3480, 2895, 615);
    QPushButton* c2 = pulsante(centro, QStringLiteral("Command2"),
                               QStringLiteral("2) Calcolo costo dei materiali  "), 3480, 4200, 2895, 615);
    QPushButton* c3 = pulsante(centro, QStringLiteral("Command3"),
                               QStringLiteral("3) Calcolo costi aggiuntivi        "), 3480, 4920, 2895, 615);
    QPushButton* c4 = pulsante(centro, QStringLiteral("Command4"),
                               QStringLiteral("4) Visualizza preventivo           "), 3480, 5640, 2895, 615);

    auto voce = [this](QMenu* menu, const QString& nome, const QString& testo) {
        QAction* a = menu->addAction(testo);
        a->setObjectName(nome);
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction* esci = voce(file, QStringLiteral("Esci"), QStringLiteral("&Esci"));
    esci->setShortcut(QKeySequence(Qt::Key_F12));
    // The items added to the original menu come after its own, set apart.
    file->addSeparator();
    QAction* elenco = voce(file, QStringLiteral("ElencoModelli"), QStringLiteral("Elenco &modelli..."));
    elenco->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    QAction* duplica = voce(file, QStringLiteral("DuplicaModello"), QStringLiteral("&Duplica modello"));
    QAction* azienda = voce(file, QStringLiteral("Azienda"), QStringLiteral("Dati a&ziendali..."));
    QAction* offerta =
        voce(file, QStringLiteral("StampaPreventivo"), QStringLiteral("Stampa pre&ventivo..."));
    offerta->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    QAction* rapido =
        voce(file, QStringLiteral("PreventivoRapido"), QStringLiteral("Preventivo &rapido da file..."));
    QAction* effetto =
        voce(file, QStringLiteral("EffettoTariffe"), QStringLiteral("Effetto delle &tariffe..."));
    QAction* informazioni =
        voce(file, QStringLiteral("Informazioni"), QStringLiteral("&Informazioni su Offertix"));
    QMenu* lavorazioni = menuBar()->addMenu(QStringLiteral("&Lavorazioni"));
    lavorazioni->setObjectName(QStringLiteral("mnuLavorazioni"));
    QAction* lavorazione =
        voce(lavorazioni, QStringLiteral("Lavorazione"), QStringLiteral("Costi &Lavorazione"));
    QAction* materiali = voce(lavorazioni, QStringLiteral("Materiali"), QStringLiteral("Costi &Materiali"));
    QAction* aggiuntivi =
        voce(lavorazioni, QStringLiteral("Aggiuntivi"), QStringLiteral("Costi &Aggiuntivi"));
    QAction* preventivo =
        voce(lavorazioni, QStringLiteral("Preventivo"), QStringLiteral("&Visualizza Preventivo"));
    QMenu* parametri = menuBar()->addMenu(QStringLiteral("&Parametri"));
    parametri->setObjectName(QStringLiteral("mnuParametri"));
    QAction* voceParametri = voce(parametri, QStringLiteral("Parametri"), QStringLiteral("&Parametri"));

    // The design's outer size is what the controls need: make it the client area.
    resize(px(9900), px(6540) + menuBar()->sizeHint().height());
    centra(this);

    connect(m_codice, &QComboBox::activated, this, &frmMain::sceltaCodice);
    connect(m_descr, &QComboBox::activated, this, &frmMain::sceltaDescrizione);
    connect(nuovo, &QPushButton::clicked, this, &frmMain::nuovo);
    connect(salva, &QPushButton::clicked, this, &frmMain::salva);
    connect(elimina, &QPushButton::clicked, this, &frmMain::elimina);
    connect(c1, &QPushButton::clicked, this, [this] {
        setWindowState((windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
        apri(Tipo::Lavorazioni);
    });
    connect(lavorazione, &QAction::triggered, this, [this] { apri(Tipo::Lavorazioni); });
    connect(c2, &QPushButton::clicked, this, [this] { apri(Tipo::Materiali); });
    connect(materiali, &QAction::triggered, this, [this] { apri(Tipo::Materiali); });
    connect(c3, &QPushButton::clicked, this, [this] { apri(Tipo::Costi); });
    connect(aggiuntivi, &QAction::triggered, this, [this] { apri(Tipo::Costi); });
    connect(c4, &QPushButton::clicked, this, [this] { apri(Tipo::Calcolo); });
    connect(preventivo, &QAction::triggered, this, [this] { apri(Tipo::Calcolo); });
    auto apriParametri = [this] {
        if (m_finestre.parametri)
            m_finestre.parametri(this);
    };
    connect(c5, &QPushButton::clicked, this, apriParametri);
    connect(voceParametri, &QAction::triggered, this, apriParametri);
    connect(esci, &QAction::triggered, this, &QWidget::close);
    connect(azienda, &QAction::triggered, this, [this] { apriUnaVolta(m_azienda, m_finestre.azienda); });
    connect(offerta, &QAction::triggered, this, [this] { apriUnaVolta(m_offerta, m_finestre.offerta); });
    connect(informazioni, &QAction::triggered, this, [this] {
        if (m_finestre.informazioni)
            m_finestre.informazioni(this);
    });
    connect(elenco, &QAction::triggered, this, &frmMain::apriElenco);
    connect(rapido, &QAction::triggered, this, [this] { preventivoRapido({}); });
    setAcceptDrops(true);
    connect(effetto, &QAction::triggered, this, &frmMain::apriEffettoTariffe);
    // F5 reads the lists again, as in any list of files; in no menu, whose items are fixed.
    auto* rileggi = new QAction(this);
    rileggi->setObjectName(QStringLiteral("RileggiElenco"));
    rileggi->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(rileggi);
    connect(rileggi, &QAction::triggered, this, [this] { rileggiElenco(Rilettura::Sempre); });
    connect(duplica, &QAction::triggered, this, &frmMain::duplicaCorrente);
}

void frmMain::CaricaTutto() {
    m_proposto.reset();
    m_codici->mostra(nullptr);
    m_descrizioni->mostra(nullptr);
    m_codice->setEditText(QString());
    m_descr->setEditText(QString());
    // The register's list still being read aside: the window is built and painted meanwhile,
    // and the lists fill when it is there, or at the user's first key or click if sooner.
    if (!m_attesaElenco && m_apertura && m_apertura->elencoInArrivo()) {
        m_attesaElenco = true;
        qApp->installEventFilter(this);
        m_apertura->quandoElencoPronto([finestra = QPointer<frmMain>(this)] {
            if (finestra)
                finestra->elencoArrivato();
        });
        return;
    }
    // Taken before the reading, so a commit of another program during it is read next time.
    m_versione = m_archivio.versioneAltrui();
    // The list read aside, the first time; then the register as it is.
    auto elenco = m_apertura ? m_apertura->leggiElenco() : ElencoCompatto::leggi(m_archivio);
    if (!elenco) {
        m_messaggi.avvisa(
            QStringLiteral("Impossibile leggere l'elenco dei modelli: %1 !").arg(elenco.errore()));
        return;
    }
    const auto voci = std::make_shared<const ElencoCompatto>(std::move(elenco).valore());
    {
        const SenzaTesto senzaTesto{m_codice->lineEdit(), m_descr->lineEdit()};
        m_codici->mostra(voci);
        m_descrizioni->mostra(voci);
        // Filling a list selects its first entry; the text parts stay empty.
        m_codice->setCurrentIndex(-1);
        m_descr->setCurrentIndex(-1);
        m_codice->setEditText(QString());
        m_descr->setEditText(QString());
    }
    if (auto* registro = qobject_cast<frmElenco*>(m_elenco.data()))
        registro->ricarica();
}

void frmMain::rileggiElenco(Rilettura quando) {
    if (m_attesaElenco)
        return; // the first list is still on its way
    const auto versione = m_archivio.versioneAltrui();
    if (quando == Rilettura::SeCambiato && versione && versione == m_versione)
        return;
    auto elenco = m_apertura ? m_apertura->leggiElenco() : ElencoCompatto::leggi(m_archivio);
    if (!elenco) {
        // On every activation a message would come back with the window it leaves.
        if (quando == Rilettura::Sempre)
            m_messaggi.avvisa(
                QStringLiteral("Impossibile leggere l'elenco dei modelli: %1 !").arg(elenco.errore()));
        return;
    }
    m_versione = versione;
    const QString codice = m_codice->currentText();
    const QString descr = m_descr->currentText();
    const auto voci = std::make_shared<const ElencoCompatto>(std::move(elenco).valore());
    m_codici->mostra(voci);
    m_descrizioni->mostra(voci);
    // Filling a list selects its first entry: the boxes get back what they showed. The current
    // model stays whatever another program did to it; a store of its sheets says if it is gone.
    m_codice->setCurrentIndex(-1);
    m_descr->setCurrentIndex(-1);
    m_codice->setEditText(codice);
    m_descr->setEditText(descr);
}

bool frmMain::event(QEvent* evento) {
    switch (evento->type()) {
    case QEvent::WindowDeactivate:
        m_lasciata = true;
        break;
    case QEvent::WindowActivate:
        if (m_lasciata)
            rileggiElenco(Rilettura::SeCambiato);
        break;
    default:
        break;
    }
    return QMainWindow::event(evento);
}

void frmMain::elencoArrivato() {
    if (!m_attesaElenco)
        return;
    qApp->removeEventFilter(this);
    // Taken now, waiting for it if need be.
    CaricaTutto();
    m_attesaElenco = false;
    emit elencoCaricato();
}

bool frmMain::eventFilter(QObject* oggetto, QEvent* evento) {
    if (m_attesaElenco) {
        switch (evento->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            elencoArrivato();
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(oggetto, evento);
}

void frmMain::Vedi(const Modello& modello) {
    m_codice->setEditText(QString::number(modello.codice));
    m_descr->setEditText(modello.descr);
    m_stato.CodiceModello = modello.codice;
    m_stato.DescrModello = modello.descr;
    m_stato.TotaliValidi = false;
    m_proposto.reset();
}

std::optional<qint64> frmMain::MaxCodice() {
    const auto codice = m_archivio.prossimoCodice();
    if (!codice) {
        m_messaggi.avvisa(
            QStringLiteral("Impossibile leggere i codici dei modelli: %1 !").arg(codice.errore()));
        return std::nullopt;
    }
    return *codice;
}

std::optional<qint32> frmMain::codiceLibero() {
    const auto codice = MaxCodice();
    if (!codice)
        return std::nullopt;
    if (*codice > std::numeric_limits<qint32>::max()) {
        m_messaggi.avvisa(
            QStringLiteral("Non ci sono più codici liberi: il codice più alto, %1, è già il massimo !")
                .arg(std::numeric_limits<qint32>::max()));
        return std::nullopt;
    }
    return qint32(*codice);
}

void frmMain::sceltaCodice(int indice) {
    if (indice < 0)
        return;
    const auto codice = Numeri::leggiCodice(m_codice->itemText(indice));
    if (!codice)
        return;
    scegliCodice(*codice);
}

void frmMain::scegliCodice(qint32 codice) {
    const auto trovato = m_archivio.trovaPerCodice(codice);
    if (!trovato) {
        m_messaggi.avvisa(QStringLiteral("Impossibile leggere il modello: %1 !").arg(trovato.errore()));
        return;
    }
    if (trovato->has_value())
        Vedi(**trovato);
}

void frmMain::sceltaDescrizione(int indice) {
    if (indice < 0)
        return;
    const auto trovato = m_archivio.trovaPerDescrizione(m_descr->itemText(indice));
    if (!trovato) {
        m_messaggi.avvisa(QStringLiteral("Impossibile leggere il modello: %1 !").arg(trovato.errore()));
        return;
    }
    if (trovato->has_value())
        Vedi(**trovato);
}

void frmMain::nuovo() {
    m_codice->setEditText(QString());
    m_descr->setEditText(QString());
    const auto codice = codiceLibero();
    if (!codice)
        return;
    m_codice->setEditText(QString::number(*codice));
    m_proposto = *codice;
    m_descr->setFocus(Qt::OtherFocusReason);
    m_stato.TotaliValidi = true;
    m_stato.CodiceModello = 0;
    m_stato.CostoLavorazione = 0;
    m_stato.CostoProgettazione = 0;
    m_stato.CostoMateriali = 0;
    m_stato.CostoPortastampo = 0;
    m_stato.CostoNormalizzati = 0;
    m_stato.CostoIniezione = 0;
    m_stato.CostoCarrelli = 0;
    m_stato.CostoTrattamenti = 0;
    // The machining total is now no model's. The materials and additional-costs sheets keep a
    // total of the previous model (CostoTotMateriali, CostoAggiuntivi), so they stay its.
    m_stato.ModelloLavorazione.reset();
}

void frmMain::salva() {
    const QString testoCodice = m_codice->currentText();
    const QString descr = m_descr->currentText();
    if (testoCodice.isEmpty()) {
        m_messaggi.avvisa(QStringLiteral("Manca il codice !"));
        return;
    }
    if (descr.isEmpty()) {
        m_messaggi.avvisa(QStringLiteral("Manca la descrizione !"));
        return;
    }
    const auto codice = Numeri::leggiCodice(testoCodice);
    if (!codice) {
        m_messaggi.avvisa(QStringLiteral("Codice non valido !"));
        m_codice->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_proposto && *m_proposto == *codice) {
        // A code "&Nuovo" proposed is a new model's: another program that stored it meanwhile
        // has made it someone else's, and saving over it would rename that model.
        const auto aggiunto = m_archivio.aggiungiModello(Modello{*codice, descr});
        if (!aggiunto) {
            m_messaggi.avvisa(QStringLiteral("Impossibile salvare il modello: %1 !").arg(aggiunto.errore()));
            return;
        }
        if (!*aggiunto) {
            const auto libero = codiceLibero();
            m_proposto = libero;
            if (!libero)
                return;
            m_codice->setEditText(QString::number(*libero));
            m_messaggi.avvisa(
                QStringLiteral(
                    "Il codice %1 è stato appena usato da un altro utente: proposto il codice %2 !")
                    .arg(*codice)
                    .arg(*libero));
            return;
        }
        m_messaggi.avvisa(QStringLiteral("Nuovo modello aggiunto !"));
        CaricaTutto();
        return;
    }
    const auto aggiunto = m_archivio.salvaModello(Modello{*codice, descr});
    if (!aggiunto) {
        m_messaggi.avvisa(QStringLiteral("Impossibile salvare il modello: %1 !").arg(aggiunto.errore()));
        return;
    }
    m_messaggi.avvisa(*aggiunto ? QStringLiteral("Nuovo modello aggiunto !")
                                : QStringLiteral("Descrizione del modello aggiornata !"));
    CaricaTutto();
}

void frmMain::elimina() {
    const QString testoCodice = m_codice->currentText();
    if (testoCodice.isEmpty()) {
        m_messaggi.avvisa(QStringLiteral("Seleziona un modello !"));
        return;
    }
    if (!m_messaggi.chiediPrimaDiPerdere(
            QStringLiteral("Vuoi eliminare il modello selezionato e tutti i dati associati ?")))
        return;
    const auto codice = Numeri::codiceIniziale(testoCodice);
    if (!codice)
        return; // no model can have a code outside the 32-bit range
    const auto eliminato = m_archivio.eliminaModello(*codice);
    if (!eliminato) {
        m_messaggi.avvisa(QStringLiteral("Impossibile eliminare il modello: %1 !").arg(eliminato.errore()));
        return;
    }
    if (!*eliminato)
        return;
    dopoEliminazione(*codice);
}

void frmMain::dopoEliminazione(qint32 codice) {
    CaricaTutto();
    // A deleted model must not stay current: its sheets would store rows under a code that
    // no model has, and the next new model could inherit them.
    if (m_stato.CodiceModello == codice) {
        m_stato.CodiceModello = 0;
        m_stato.DescrModello.clear();
    }
}

void frmMain::apri(Tipo tipo) {
    QPointer<QWidget>& aperta = m_aperte[int(tipo)];
    const std::function<QWidget*(QWidget*)>* crea = nullptr;
    switch (tipo) {
    case Tipo::Lavorazioni:
        crea = &m_finestre.lavorazioni;
        break;
    case Tipo::Materiali:
        crea = &m_finestre.materiali;
        break;
    case Tipo::Costi:
        crea = &m_finestre.costi;
        break;
    case Tipo::Calcolo:
        crea = &m_finestre.calcolo;
        break;
    }
    if (crea)
        apriUnaVolta(aperta, *crea);
}

void frmMain::apriUnaVolta(QPointer<QWidget>& aperta, const std::function<QWidget*(QWidget*)>& crea) {
    if (aperta) {
        if (aperta->isMinimized())
            aperta->showNormal();
        aperta->raise();
        aperta->activateWindow();
        return;
    }
    if (!crea)
        return;
    QWidget* finestra = crea(this);
    if (!finestra)
        return;
    finestra->setAttribute(Qt::WA_DeleteOnClose);
    aperta = finestra;
    finestra->show();
    finestra->raise();
    finestra->activateWindow();
}

void frmMain::apriEffettoTariffe() {
    apriUnaVolta(m_effettoTariffe, m_finestre.effettoTariffe);
}

QByteArray frmMain::geometriaElenco() const {
    if (const auto* elenco = qobject_cast<const frmElenco*>(m_elenco.data()))
        return elenco->disposizione();
    return m_geometriaElenco;
}

void frmMain::apriElenco() {
    if (m_elenco) {
        if (m_elenco->isMinimized())
            m_elenco->showNormal();
        m_elenco->raise();
        m_elenco->activateWindow();
        return;
    }
    auto* finestra = new frmElenco(m_archivio, m_messaggi, this);
    // Its size and the widths of its columns, as the user left them.
    if (!m_geometriaElenco.isEmpty())
        finestra->ripristinaDisposizione(m_geometriaElenco);
    connect(finestra, &frmElenco::chiusa, this, [this](const QByteArray& g) { m_geometriaElenco = g; });
    connect(finestra, &frmElenco::scelto, this, &frmMain::scegliCodice);
    connect(finestra, &frmElenco::duplicato, this, [this](qint32 nuovo) {
        CaricaTutto();
        scegliCodice(nuovo);
    });
    connect(finestra, &frmElenco::eliminato, this, &frmMain::dopoEliminazione);
    finestra->setAttribute(Qt::WA_DeleteOnClose);
    m_elenco = finestra;
    finestra->show();
    finestra->raise();
    finestra->activateWindow();
}

void frmMain::duplicaCorrente() {
    if (m_stato.CodiceModello <= 0) {
        m_messaggi.avvisa(QStringLiteral("Seleziona un modello !"));
        return;
    }
    const auto nuovo = Duplicazione::duplica(m_archivio, m_messaggi, m_stato.CodiceModello);
    if (!nuovo)
        return;
    CaricaTutto();
    scegliCodice(*nuovo);
}

void frmMain::preventivoRapido(const QStringList& file) {
    if (!m_finestre.rapido)
        return;
    SeguitoRapido seguito;
    seguito.creato = [this](qint32 codice) {
        CaricaTutto();
        scegliCodice(codice);
    };
    seguito.impedimentoFogli = [this]() -> std::optional<QString> {
        if (!m_aperte[int(Tipo::Lavorazioni)])
            return std::nullopt;
        return QStringLiteral("Le lavorazioni sono già aperte: confermarle o chiuderle, poi riprovare !");
    };
    seguito.apriNeiFogli = [this](qint32 codice, const Testi& lavorazioni) {
        CaricaTutto();
        scegliCodice(codice);
        if (m_stato.CodiceModello != codice)
            return;
        apri(Tipo::Lavorazioni);
        // The sheet as loaded for the new model (no row), then the quick quote's figures in
        // its fields: nothing is stored until the estimator confirms.
        if (QWidget* foglio = m_aperte[int(Tipo::Lavorazioni)])
            Campi::scrivi(foglio, lavorazioni);
    };
    QWidget* finestra = m_finestre.rapido(this, file, seguito);
    if (!finestra)
        return;
    // One quick quote at a time: the one still open has stored nothing.
    if (m_rapido)
        m_rapido->close();
    finestra->setAttribute(Qt::WA_DeleteOnClose);
    m_rapido = finestra;
    finestra->show();
    finestra->raise();
    finestra->activateWindow();
}

void frmMain::dragEnterEvent(QDragEnterEvent* evento) {
    if (evento->mimeData()->hasUrls() && !AvvioRapido::fileDiParti(evento->mimeData()->urls()).isEmpty())
        evento->acceptProposedAction();
    else
        evento->ignore();
}

void frmMain::dropEvent(QDropEvent* evento) {
    const QStringList file =
        evento->mimeData()->hasUrls() ? AvvioRapido::fileDiParti(evento->mimeData()->urls()) : QStringList();
    if (file.isEmpty()) {
        evento->ignore();
        return;
    }
    evento->acceptProposedAction();
    // Read from the event loop, not inside the drop: the reading takes its time.
    QTimer::singleShot(0, this, [this, file] { preventivoRapido(file); });
}

void frmMain::closeEvent(QCloseEvent* evento) {
    if (!m_messaggi.chiedi(QStringLiteral("Vuoi uscire dal programma ?"))) {
        evento->ignore();
        return;
    }
    evento->accept();
    emit uscita();
}

} // namespace offertix

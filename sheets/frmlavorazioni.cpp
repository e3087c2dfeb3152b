#include "sheets/frmlavorazioni.h"

#include "cad/letturecad.h"
#include "core/messaggi.h"
#include "core/numeri.h"
#include "core/statopreventivo.h"
#include "params/aperturaparametri.h"
#include "sheets/calcololavorazioni.h"
#include "sheets/letturadafile.h"
#include "sheets/sceltasolido.h"
#include "store/archivio.h"
#include "ui/aspetto.h"
#include "ui/azzeracampivuoti.h"
#include "ui/campi.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace offertix {

using namespace Aspetto;

// One mould half: its fields, page and frames, its buttons and the members its acquisitions
// publish.
struct frmLavorazioni::Meta {
    const Lavorazioni::CampiMezzo& campi;
    const Pagina& pagina;
    const Lavorazioni::CorniciMezzo& cornici;
    const char* acquisisciGrezzo;
    const char* acquisisciLavorato;
    const char* acquisisciForatura;
    double StatoPreventivo::*volGrezzo;    // published by the raw-block acquisition
    double StatoPreventivo::*volCalcolato; // published by the machined-part acquisition
};

namespace {

QString s(const char* testo) {
    return QString::fromUtf8(testo);
}

QString s(const Lavorazioni::Campo& campo) {
    return QString::fromUtf8(campo.nome);
}

} // namespace

const frmLavorazioni::Meta frmLavorazioni::Matrice{Lavorazioni::Matrice,
                                                   Lavorazioni::PaginaMatrice,
                                                   Lavorazioni::CorniciMatrice,
                                                   "Command7",
                                                   "Command6",
                                                   "Command12",
                                                   &StatoPreventivo::VolGrezzoMatrice,
                                                   &StatoPreventivo::VolCalcMatrice};

const frmLavorazioni::Meta frmLavorazioni::Punzone{Lavorazioni::Punzone,
                                                   Lavorazioni::PaginaPunzone,
                                                   Lavorazioni::CorniciPunzone,
                                                   "Command4",
                                                   "Command5",
                                                   "Command1",
                                                   &StatoPreventivo::VolGrezzoPunzone,
                                                   &StatoPreventivo::VolCalcPunzone};

frmLavorazioni::frmLavorazioni(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi,
                               cad::Automazione& cad, AperturaParametri& parametri, QWidget* principale)
    : FinestraFoglio({Foglio::Lavorazioni, "le lavorazioni del modello", "le lavorazioni"}, archivio, stato,
                     messaggi, principale),
      m_cad(cad), m_parametri(parametri) {
    costruisci();
    offriDettaglio(
        [](Testi& testi, const std::optional<RigaParametri>& righe, Traccia* traccia) {
            // The fields as the calculation sees them: zero-filled first.
            for (auto it = testi.begin(); it != testi.end(); ++it)
                if (it.key().startsWith(QLatin1String("txt")) && it.value().isEmpty())
                    it.value() = QStringLiteral("0");
            return Lavorazioni::calcolaTracciato(testi, righe, traccia);
        },
        QStringLiteral("Calcola"));
    ripristinaPrincipale();
    completa();
}

frmLavorazioni::~frmLavorazioni() = default;

QString frmLavorazioni::etichettaSuccessiva() {
    return QStringLiteral("Label%1").arg(++m_etichette);
}

QLabel* frmLavorazioni::didascalia(QWidget* genitore, const Lavorazioni::Campo& c, int l, int t, int w,
                                   int h) {
    return etichetta(genitore, etichettaSuccessiva(), s(c.didascalia), l, t, w, h);
}

QLineEdit* frmLavorazioni::campo(QWidget* genitore, const Lavorazioni::Campo& c, int l, int t, int w) {
    return Aspetto::campo(genitore, s(c), l, t, w, 285);
}

void frmLavorazioni::costruisci() {
    setObjectName(QStringLiteral("frmLavorazioni"));
    setWindowTitle(s(Lavorazioni::Tabella.titolo));
    setFont(carattere(8.25));
    finestraFissa(this, 12540, 8280);

    auto* schede = new QTabWidget(this);
    schede->setObjectName(QStringLiteral("SSTab1"));
    schede->setGeometry(rettangolo(120, 240, 10455, 7335));
    for (const Meta* m : {&Matrice, &Punzone}) {
        costruisciPagina(pagina(schede, m->pagina), *m);
    }
    schede->setCurrentIndex(0);

    didascalia(this, Lavorazioni::TotaleStampo, 5280, 7920, 2895, 255)->setFont(carattere(8.25, true));
    colora(campo(this, Lavorazioni::TotaleStampo, 8280, 7920, 1815), Rosso);
    etichetta(this, etichettaSuccessiva(), QStringLiteral("€"), 10320, 7920, 255, 255)
        ->setFont(carattere(9.75));

    pulsantiCalcolatore(
        {"&Calcola", QRect(10920, 600, 1455, 735), QRect(10920, 1560, 1455, 495),
         QRect(10920, 6120, 1455, 735), QRect(10920, 7080, 1455, 495)},
        [this] { m_parametri.apriModale(this); }, [this] { calcola(); });
}

void frmLavorazioni::costruisciPagina(QWidget* p, const Meta& m) {
    const Lavorazioni::CampiMezzo& c = m.campi;
    const auto unita = [this](QWidget* genitore, const char* testo, int l, int t) {
        const bool euro = qstrcmp(testo, "€") == 0;
        QLabel* u = etichetta(genitore, etichettaSuccessiva(), s(testo), l, t, euro ? 255 : 495, 255);
        if (euro)
            u->setFont(carattere(9.75));
    };
    const auto acquisisci = [this](QWidget* genitore, const char* nome, int t) {
        return pulsante(genitore, s(nome), QStringLiteral("Acquisisci"), 3960, t, 855, 255);
    };

    // Roughing: the shares and the depth above the line, the volumes and the cost below.
    QGroupBox* f = cornice(p, m.cornici.sgrossatura, 240, 720, 4935, 3135);
    didascalia(f, c.fresato, 240, 360, 1155, 255);
    campo(f, c.fresato, 1440, 360, 1815);
    didascalia(f, c.tornito, 240, 720, 1155, 255);
    campo(f, c.tornito, 1440, 720, 1815);
    linea(f, QStringLiteral("Line%1").arg(++m_linee), 3600, 240, 3600, 1080);
    QLabel* prof = didascalia(f, c.profondita, 3720, 240, 1065, 435);
    prof->setWordWrap(true);
    campo(f, c.profondita, 3720, 720, 1095);
    didascalia(f, c.grezzo, 120, 1320, 1275, 255);
    campo(f, c.grezzo, 1440, 1320, 1815);
    unita(f, "dm3", 3360, 1320);
    QPushButton* grezzo = acquisisci(f, m.acquisisciGrezzo, 1320);
    didascalia(f, c.lavorato, 120, 1680, 1275, 255);
    campo(f, c.lavorato, 1440, 1680, 1815);
    unita(f, "dm3", 3360, 1680);
    QPushButton* lavorato = acquisisci(f, m.acquisisciLavorato, 1680);
    colora(didascalia(f, c.calcolato, 120, 2040, 1275, 255), Blu);
    QLineEdit* calcolato = campo(f, c.calcolato, 1440, 2040, 1815);
    colora(calcolato, Blu, Grigio);
    calcolato->setToolTip(
        QStringLiteral("Lo scrivono i pulsanti «Acquisisci»: volume del grezzo meno volume "
                       "lavorato. Senza CAD scriverlo a mano: «Calcola» non lo ricalcola."));
    unita(f, "dm3", 3360, 2040);
    didascalia(f, c.costoSgrossatura, 120, 2640, 1275, 255);
    colora(campo(f, c.costoSgrossatura, 1440, 2640, 1815), Rosso, Grigio);
    unita(f, "€", 3360, 2640);

    // Drilling: the volume before drilling is the machined volume of the roughing frame.
    f = cornice(p, m.cornici.trapanatura, 5280, 720, 4935, 3135);
    didascalia(f, c.grezzoForatura, 120, 360, 1275, 255);
    QLineEdit* grezzoForatura = campo(f, c.grezzoForatura, 1440, 360, 1815);
    colora(grezzoForatura, QColor(), Grigio);
    grezzoForatura->setToolTip(
        QStringLiteral("Lo scrive «Acquisisci» del volume lavorato (Sgrossatura). Senza "
                       "CAD scriverlo a mano."));
    unita(f, "dm3", 3360, 360);
    didascalia(f, c.lavoratoForatura, 120, 840, 1275, 255);
    campo(f, c.lavoratoForatura, 1440, 840, 1815);
    unita(f, "dm3", 3360, 840);
    QPushButton* foratura = acquisisci(f, m.acquisisciForatura, 840);
    colora(didascalia(f, c.volForatura, 120, 1440, 1275, 255), Blu);
    QLineEdit* volForatura = campo(f, c.volForatura, 1440, 1440, 1815);
    colora(volForatura, Blu, Grigio);
    volForatura->setToolTip(
        QStringLiteral("Calcolato da «Calcola»: volume del grezzo meno volume lavorato."));
    unita(f, "dm3", 3360, 1440);
    didascalia(f, c.costoForatura, 120, 2640, 1275, 255);
    colora(campo(f, c.costoForatura, 1440, 2640, 1815), Rosso, Grigio);
    unita(f, "€", 3360, 2640);

    f = cornice(p, m.cornici.finitura, 240, 4080, 4935, 1935);
    didascalia(f, c.supRilavorare, 120, 360, 1395, 255);
    campo(f, c.supRilavorare, 1560, 360, 1695);
    didascalia(f, c.superficie, 120, 840, 1395, 255);
    campo(f, c.superficie, 1560, 840, 1695);
    unita(f, "dm2", 3240, 840);
    didascalia(f, c.costoFinitura, 120, 1440, 1395, 255);
    colora(campo(f, c.costoFinitura, 1560, 1440, 1695), Rosso, Grigio);
    unita(f, "€", 3360, 1440);

    f = cornice(p, m.cornici.elettroerosione, 5280, 4080, 4935, 1935);
    didascalia(f, c.tempo, 120, 360, 1395, 255);
    campo(f, c.tempo, 1560, 360, 1695);
    didascalia(f, c.costoErosione, 120, 1440, 1395, 255);
    colora(campo(f, c.costoErosione, 1560, 1440, 1695), Rosso, Grigio);
    unita(f, "€", 3360, 1440);

    didascalia(p, c.totale, 5280, 6720, 2535, 255)->setFont(carattere(8.25, true));
    colora(campo(p, c.totale, 8160, 6720, 1815), Rosso);
    unita(p, "€", 10080, 6720);

    for (const Lavorazioni::Campo* costo :
         {&c.costoSgrossatura, &c.costoForatura, &c.costoFinitura, &c.costoErosione})
        p->findChild<QLineEdit*>(s(*costo))->setToolTip(QStringLiteral("Calcolato da «Calcola»."));

    connect(grezzo, &QPushButton::clicked, this, [this, &m] { acquisisciGrezzo(m); });
    connect(lavorato, &QPushButton::clicked, this, [this, &m] { acquisisciLavorato(m); });
    connect(foratura, &QPushButton::clicked, this, [this, &m] { acquisisciForatura(m); });
    for (QPushButton* b : {grezzo, lavorato, foratura})
        LetturaDaFile::installa(b, m_cad);
}

QString frmLavorazioni::nomeCampo(const QString& campo) const {
    // «% Vol Fresato» ("Sgrossatura", "Lavorazioni punzone"): the caption, its frame, its page.
    return CampiFoglio::nomeCampo(Lavorazioni::Tabella, campo);
}

bool frmLavorazioni::passo(const std::function<void(Calcolo&)>& passi) {
    Testi testi = Campi::leggi(this);
    Calcolo c(testi);
    passi(c);
    Campi::scrivi(this, testi);
    if (c.guasto()) {
        segnala(*c.guasto());
        return false;
    }
    return true;
}

namespace {

// risultato := minuendo - sottraendo, from the texts as they stand.
bool sottrai(Calcolo& c, const Lavorazioni::Campo& risultato, const Lavorazioni::Campo& minuendo,
             const Lavorazioni::Campo& sottraendo) {
    const auto a = c.campo(s(minuendo));
    const auto b = a ? c.campo(s(sottraendo)) : std::nullopt;
    return b && c.scrivi(s(risultato), *a - *b);
}

// What a published member receives: the number read back from the text just written.
bool pubblica(Calcolo& c, const Lavorazioni::Campo& campo, double& membro) {
    const auto v = c.campo(s(campo));
    if (v)
        membro = *v;
    return v.has_value();
}

} // namespace

bool frmLavorazioni::calcola() {
    AzzeraCampiVuoti(this);
    return calcolaCampi(Lavorazioni::calcola);
}

// Raw block: its volume, then the removed volume from it and the machined part as typed.
void frmLavorazioni::acquisisciGrezzo(const Meta& m) {
    SceltaSolido scelta(this);
    const auto letto = LeggiVolume(m_cad, m_messaggi, scelta);
    if (!letto)
        return; // nothing to read, or the user chose nothing: the fields stay as they are
    // Empty fields become 0 only for a reading that writes: the reading reads no field.
    AzzeraCampiVuoti(this);
    const double volume = *letto;
    const bool ok = passo([&](Calcolo& c) {
        if (c.scrivi(s(m.campi.grezzo), volume) && pubblica(c, m.campi.grezzo, m_stato.*m.volGrezzo))
            sottrai(c, m.campi.calcolato, m.campi.grezzo, m.campi.lavorato);
    });
    if (ok)
        calcola();
}

// Machined part: its volume (also the volume before drilling), the removed volume, then its
// surface for the finishing.
void frmLavorazioni::acquisisciLavorato(const Meta& m) {
    // One choice for both readings: the surface is the same solid's.
    SceltaSolido scelta(this);
    const auto letto = LeggiVolume(m_cad, m_messaggi, scelta);
    if (!letto)
        return;
    AzzeraCampiVuoti(this);
    const double volume = *letto;
    const bool ok = passo([&](Calcolo& c) {
        if (!c.scrivi(s(m.campi.lavorato), volume))
            return;
        c.testi()[s(m.campi.grezzoForatura)] = c.testi().value(s(m.campi.lavorato));
        if (sottrai(c, m.campi.calcolato, m.campi.grezzo, m.campi.lavorato))
            pubblica(c, m.campi.calcolato, m_stato.*m.volCalcolato);
    });
    if (!ok)
        return;
    const auto superficie = LeggiSuperficie(m_cad, m_messaggi, scelta).value_or(0);
    if (passo([&](Calcolo& c) { c.scrivi(s(m.campi.superficie), superficie); }))
        calcola();
}

void frmLavorazioni::acquisisciForatura(const Meta& m) {
    SceltaSolido scelta(this);
    const auto letto = LeggiVolume(m_cad, m_messaggi, scelta);
    if (!letto)
        return;
    const double volume = *letto;
    if (passo([&](Calcolo& c) { c.scrivi(s(m.campi.lavoratoForatura), volume); }))
        calcola();
}

void frmLavorazioni::carica() {
    AzzeraCampiVuoti(this);
    const auto riga = leggiRiga();
    if (!riga)
        return;
    Campi::mostra(this, *riga);
    // The stored texts as confirmed; only the raw volumes go to the materials sheet now. An
    // empty stored column leaves its member as it was.
    const Testi testi = Campi::leggi(this);
    if (const auto v = Numeri::leggi(testi.value(s(Matrice.campi.grezzo))))
        m_stato.*Matrice.volGrezzo = *v;
    if (const auto v = Numeri::leggi(testi.value(s(Punzone.campi.grezzo))))
        m_stato.*Punzone.volGrezzo = *v;
}

std::optional<FinestraFoglio::DaSalvare> frmLavorazioni::prepara() {
    if (!calcola())
        return std::nullopt;
    Testi testi = Campi::leggi(this);
    DaSalvare daSalvare;
    if (m_stato.CodiceModello > 0) {
        if (const auto guasto = Campi::riga(testi, Archivio::colonne(Foglio::Lavorazioni), daSalvare.riga)) {
            segnala(*guasto);
            return std::nullopt;
        }
    }
    Calcolo c(testi);
    const auto costo = c.campo(s(Lavorazioni::TotaleStampo));
    const auto volCalcMatrice = c.campo(s(Matrice.campi.calcolato));
    const auto volCalcPunzone = c.campo(s(Punzone.campi.calcolato));
    const auto volGrezzoPunzone = c.campo(s(Punzone.campi.grezzo));
    const auto volGrezzoMatrice = c.campo(s(Matrice.campi.grezzo));
    if (c.guasto()) {
        segnala(*c.guasto());
        return std::nullopt;
    }
    daSalvare.pubblica = [this, costo = *costo, volCalcMatrice = *volCalcMatrice,
                          volCalcPunzone = *volCalcPunzone, volGrezzoPunzone = *volGrezzoPunzone,
                          volGrezzoMatrice = *volGrezzoMatrice] {
        m_stato.CostoLavorazione = costo;
        m_stato.VolCalcMatrice = volCalcMatrice;
        m_stato.VolCalcPunzone = volCalcPunzone;
        m_stato.VolGrezzoPunzone = volGrezzoPunzone;
        // A die raw volume typed by hand reaches the materials sheet without reopening this one.
        m_stato.VolGrezzoMatrice = volGrezzoMatrice;
        m_stato.TotaliValidi = true;
        m_stato.ModelloLavorazione = m_stato.CodiceModello;
    };
    return daSalvare;
}

} // namespace offertix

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

// One mould half: its page, frames, fields, buttons and the members its acquisitions publish.
struct frmLavorazioni::Meta {
    const char* pagina;      // objectName of the tab page
    const char* titolo;      // tab caption
    const char* nomePagina;  // the page as a message names it
    const char* totaleTesto; // caption of the page total
    const char* frameSgrossatura;
    const char* frameTrapanatura;
    const char* frameFinitura;
    const char* frameElettroerosione;
    const Lavorazioni::CampiMezzo& campi; // its text fields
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

} // namespace

// clang-format off
const frmLavorazioni::Meta frmLavorazioni::Matrice{
    "paginaMatrice", "&Lavorazioni matrice", "Lavorazioni matrice", "Costo lavorazione matrice",
    "Frame6", "Frame10", "Frame8", "Frame9",
    Lavorazioni::Matrice,
    "Command7", "Command6", "Command12",
    &StatoPreventivo::VolGrezzoMatrice, &StatoPreventivo::VolCalcMatrice};

const frmLavorazioni::Meta frmLavorazioni::Punzone{
    "paginaPunzone", "&Lavorazioni punzone", "Lavorazioni punzone", "Costo lavorazione punzone",
    "Frame4", "Frame1", "Frame3", "Frame2",
    Lavorazioni::Punzone,
    "Command4", "Command5", "Command1",
    &StatoPreventivo::VolGrezzoPunzone, &StatoPreventivo::VolCalcPunzone};
// clang-format on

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

QLineEdit* frmLavorazioni::campo(QWidget* genitore, const char* nome, int l, int t, int w,
                                 const QString& descrizione) {
    m_nomi.insert(s(nome), descrizione);
    return Aspetto::campo(genitore, s(nome), l, t, w, 285);
}

void frmLavorazioni::costruisci() {
    setObjectName(QStringLiteral("frmLavorazioni"));
    setWindowTitle(QStringLiteral("Lavorazioni su matrice e punzone"));
    setFont(carattere(8.25));
    finestraFissa(this, 12540, 8280);

    auto* schede = new QTabWidget(this);
    schede->setObjectName(QStringLiteral("SSTab1"));
    schede->setGeometry(rettangolo(120, 240, 10455, 7335));
    for (const Meta* m : {&Matrice, &Punzone}) {
        costruisciPagina(pagina(schede, s(m->pagina), s(m->titolo)), *m);
    }
    schede->setCurrentIndex(0);

    QLabel* totale = etichetta(this, etichettaSuccessiva(), QStringLiteral("Costo totale lavorazione stampo"),
                               5280, 7920, 2895, 255);
    totale->setFont(carattere(8.25, true));
    colora(campo(this, Lavorazioni::TotaleStampo, 8280, 7920, 1815,
                 QStringLiteral("«Costo totale lavorazione stampo»")),
           Rosso);
    etichetta(this, etichettaSuccessiva(), QStringLiteral("€"), 10320, 7920, 255, 255)
        ->setFont(carattere(9.75));

    pulsantiCalcolatore(
        {"&Calcola", QRect(10920, 600, 1455, 735), QRect(10920, 1560, 1455, 495),
         QRect(10920, 6120, 1455, 735), QRect(10920, 7080, 1455, 495)},
        [this] { m_parametri.apriModale(this); }, [this] { calcola(); });
}

void frmLavorazioni::costruisciPagina(QWidget* p, const Meta& m) {
    const QString pag = s(m.nomePagina);
    const auto descrivi = [&pag](const char* didascalia, const char* cornice) {
        return QStringLiteral("«%1» (\"%2\", \"%3\")").arg(s(didascalia), s(cornice), pag);
    };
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
    QGroupBox* f = cornice(p, s(m.frameSgrossatura), QStringLiteral("Sgrossatura"), 240, 720, 4935, 3135);
    etichetta(f, etichettaSuccessiva(), QStringLiteral("% Vol Fresato"), 240, 360, 1155, 255);
    campo(f, m.campi.fresato, 1440, 360, 1815, descrivi("% Vol Fresato", "Sgrossatura"));
    etichetta(f, etichettaSuccessiva(), QStringLiteral("% Vol Tornito"), 240, 720, 1155, 255);
    campo(f, m.campi.tornito, 1440, 720, 1815, descrivi("% Vol Tornito", "Sgrossatura"));
    linea(f, QStringLiteral("Line%1").arg(++m_linee), 3600, 240, 3600, 1080);
    QLabel* prof =
        etichetta(f, etichettaSuccessiva(), QStringLiteral("Profondità di fresatura"), 3720, 240, 1065, 435);
    prof->setWordWrap(true);
    campo(f, m.campi.profondita, 3720, 720, 1095, descrivi("Profondità di fresatura", "Sgrossatura"));
    etichetta(f, etichettaSuccessiva(), QStringLiteral("Vol del grezzo"), 120, 1320, 1275, 255);
    campo(f, m.campi.grezzo, 1440, 1320, 1815, descrivi("Vol del grezzo", "Sgrossatura"));
    unita(f, "dm3", 3360, 1320);
    QPushButton* grezzo = acquisisci(f, m.acquisisciGrezzo, 1320);
    etichetta(f, etichettaSuccessiva(), QStringLiteral("Vol lavorato"), 120, 1680, 1275, 255);
    campo(f, m.campi.lavorato, 1440, 1680, 1815, descrivi("Vol lavorato", "Sgrossatura"));
    unita(f, "dm3", 3360, 1680);
    QPushButton* lavorato = acquisisci(f, m.acquisisciLavorato, 1680);
    colora(etichetta(f, etichettaSuccessiva(), QStringLiteral("Vol calcolato"), 120, 2040, 1275, 255), Blu);
    QLineEdit* calcolato =
        campo(f, m.campi.calcolato, 1440, 2040, 1815, descrivi("Vol calcolato", "Sgrossatura"));
    colora(calcolato, Blu, Grigio);
    calcolato->setToolTip(
        QStringLiteral("Lo scrivono i pulsanti «Acquisisci»: volume del grezzo meno volume "
                       "lavorato. Senza CAD scriverlo a mano: «Calcola» non lo ricalcola."));
    unita(f, "dm3", 3360, 2040);
    etichetta(f, etichettaSuccessiva(), QStringLiteral("Costo lavorazione"), 120, 2640, 1275, 255);
    colora(campo(f, m.campi.costoSgrossatura, 1440, 2640, 1815, descrivi("Costo lavorazione", "Sgrossatura")),
           Rosso, Grigio);
    unita(f, "€", 3360, 2640);

    // Drilling: the volume before drilling is the machined volume of the roughing frame.
    f = cornice(p, s(m.frameTrapanatura), QStringLiteral("Trapanatura"), 5280, 720, 4935, 3135);
    etichetta(f, etichettaSuccessiva(), QStringLiteral("Vol del grezzo"), 120, 360, 1275, 255);
    QLineEdit* grezzoForatura =
        campo(f, m.campi.grezzoForatura, 1440, 360, 1815, descrivi("Vol del grezzo", "Trapanatura"));
    colora(grezzoForatura, QColor(), Grigio);
    grezzoForatura->setToolTip(
        QStringLiteral("Lo scrive «Acquisisci» del volume lavorato (Sgrossatura). Senza "
                       "CAD scriverlo a mano."));
    unita(f, "dm3", 3360, 360);
    etichetta(f, etichettaSuccessiva(), QStringLiteral("Vol lavorato"), 120, 840, 1275, 255);
    campo(f, m.campi.lavoratoForatura, 1440, 840, 1815, descrivi("Vol lavorato", "Trapanatura"));
    unita(f, "dm3", 3360, 840);
    QPushButton* foratura = acquisisci(f, m.acquisisciForatura, 840);
    colora(etichetta(f, etichettaSuccessiva(), QStringLiteral("Vol calcolato"), 120, 1440, 1275, 255), Blu);
    QLineEdit* volForatura =
        campo(f, m.campi.volForatura, 1440, 1440, 1815, descrivi("Vol calcolato", "Trapanatura"));
    colora(volForatura, Blu, Grigio);
    volForatura->setToolTip(
        QStringLiteral("Calcolato da «Calcola»: volume del grezzo meno volume lavorato."));
    unita(f, "dm3", 3360, 1440);
    etichetta(f, etichettaSuccessiva(), QStringLiteral("Costo lavorazione"), 120, 2640, 1275, 255);
    colora(campo(f, m.campi.costoForatura, 1440, 2640, 1815, descrivi("Costo lavorazione", "Trapanatura")),
           Rosso, Grigio);
    unita(f, "€", 3360, 2640);

    f = cornice(p, s(m.frameFinitura), QStringLiteral("Finitura"), 240, 4080, 4935, 1935);
    etichetta(f, etichettaSuccessiva(), QStringLiteral("% Sup da rilavorare"), 120, 360, 1395, 255);
    campo(f, m.campi.supRilavorare, 1560, 360, 1695, descrivi("% Sup da rilavorare", "Finitura"));
    etichetta(f, etichettaSuccessiva(), QStringLiteral("Superficie"), 120, 840, 1395, 255);
    campo(f, m.campi.superficie, 1560, 840, 1695, descrivi("Superficie", "Finitura"));
    unita(f, "dm2", 3240, 840);
    etichetta(f, etichettaSuccessiva(), QStringLiteral("Costo lavorazione"), 120, 1440, 1395, 255);
    colora(campo(f, m.campi.costoFinitura, 1560, 1440, 1695, descrivi("Costo lavorazione", "Finitura")),
           Rosso, Grigio);
    unita(f, "€", 3360, 1440);

    f = cornice(p, s(m.frameElettroerosione), QStringLiteral("Elettroerosione"), 5280, 4080, 4935, 1935);
    etichetta(f, etichettaSuccessiva(), QStringLiteral("Tempo (ore)"), 120, 360, 1395, 255);
    campo(f, m.campi.tempo, 1560, 360, 1695, descrivi("Tempo (ore)", "Elettroerosione"));
    etichetta(f, etichettaSuccessiva(), QStringLiteral("Costo lavorazione"), 120, 1440, 1395, 255);
    colora(
        campo(f, m.campi.costoErosione, 1560, 1440, 1695, descrivi("Costo lavorazione", "Elettroerosione")),
        Rosso, Grigio);
    unita(f, "€", 3360, 1440);

    etichetta(p, etichettaSuccessiva(), s(m.totaleTesto), 5280, 6720, 2535, 255)
        ->setFont(carattere(8.25, true));
    colora(campo(p, m.campi.totale, 8160, 6720, 1815,
                 QStringLiteral("«%1» (\"%2\")").arg(s(m.totaleTesto), pag)),
           Rosso);
    unita(p, "€", 10080, 6720);

    for (const char* costo :
         {m.campi.costoSgrossatura, m.campi.costoForatura, m.campi.costoFinitura, m.campi.costoErosione})
        p->findChild<QLineEdit*>(s(costo))->setToolTip(QStringLiteral("Calcolato da «Calcola»."));

    connect(grezzo, &QPushButton::clicked, this, [this, &m] { acquisisciGrezzo(m); });
    connect(lavorato, &QPushButton::clicked, this, [this, &m] { acquisisciLavorato(m); });
    connect(foratura, &QPushButton::clicked, this, [this, &m] { acquisisciForatura(m); });
    for (QPushButton* b : {grezzo, lavorato, foratura})
        LetturaDaFile::installa(b, m_cad);
}

QString frmLavorazioni::nomeCampo(const QString& campo) const {
    return m_nomi.value(campo, campo);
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
bool sottrai(Calcolo& c, const char* risultato, const char* minuendo, const char* sottraendo) {
    const auto a = c.campo(s(minuendo));
    const auto b = a ? c.campo(s(sottraendo)) : std::nullopt;
    return b && c.scrivi(s(risultato), *a - *b);
}

// What a published member receives: the number read back from the text just written.
bool pubblica(Calcolo& c, const char* campo, double& membro) {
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

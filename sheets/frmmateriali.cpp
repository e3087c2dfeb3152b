#include "sheets/frmmateriali.h"

#include "core/messaggi.h"
#include "core/numeri.h"
#include "core/statopreventivo.h"
#include "params/aperturaparametri.h"
#include "store/archivio.h"
#include "ui/aspetto.h"
#include "ui/azzeracampivuoti.h"
#include "ui/campi.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace offertix {

using namespace Aspetto;

namespace {

QString txt(const Materiali::Campo& campo) {
    return QLatin1String(campo.nome);
}

// Where the die's and the punch's tabs differ; the positions are the same on both.
struct Blocco {
    const Materiali::CampiBlocco& campi;
    const Cornice& grezzo;
    const Cornice& portastampo;
    const Cornice& lavorazione;
    const Scelta& chiusura; // its options "Chiusura piana", "Chiusura non piana"
    int sinistraPortastampo;
};

const Blocco Matrice{Materiali::Matrice,     Materiali::GrezzoMatrice,   Materiali::PortastampoMatrice,
                     Materiali::SedeMatrice, Materiali::ChiusuraMatrice, 1200};
const Blocco Punzone{Materiali::Punzone,     Materiali::GrezzoPunzone,   Materiali::PortastampoPunzone,
                     Materiali::SedePunzone, Materiali::ChiusuraPunzone, 1080};

// The sheet's colours: grey marks what the calculation (or the opening) fills, red the costs.
void coloraCampi(QWidget* finestra) {
    using namespace Materiali;
    auto tinta = [finestra](std::initializer_list<const Campo*> campi, const QColor& testo,
                            const QColor& sfondo) {
        for (const Campo* c : campi) {
            QLineEdit* campo = finestra->findChild<QLineEdit*>(txt(*c));
            colora(campo, testo, sfondo);
            // What fills each grey field, for an estimator who finds it empty.
            if (sfondo == Grigio)
                campo->setToolTip(
                    c->ruolo == Ruolo::Acquisito
                        ? QStringLiteral(
                              "Il volume del grezzo del foglio «Lavorazioni» (acquisito o confermato).")
                        : QStringLiteral("Calcolato da «Calcola»."));
        }
    };
    tinta({&VolumeMatrice, &VolumeSedeMatrice, &VolumePunzone, &VolumeSedePunzone, &VolumePortamatrice,
           &VolumePortapunzone},
          QColor(), Grigio);
    tinta({&CostoGrezzoMatrice, &CostoSedeMatrice, &CostoPortamatrice, &CostoGrezzoPunzone, &CostoSedePunzone,
           &CostoPortapunzone, &CostoIniezione, &CostoEstrattori, &CostoMaterialePortamatrice,
           &CostoMaterialePortapunzone},
          Rosso, Grigio);
    tinta({&TotaleMatrice, &TotalePunzone}, Rosso, QColor());
    tinta({&Estrattori, &CostoTrattamenti, &CostoNormalizzati, &TotaleNormalizzati, &TotaleMateriali},
          QColor(), Qt::white);
}

// A stored choice converted to a 32-bit whole number (halves to the even one); none when the
// column is empty or the value lies outside the range.
std::optional<qint32> intero(const std::optional<double>& valore) {
    if (!valore)
        return std::nullopt;
    const double arrotondato = std::nearbyint(*valore);
    if (!(arrotondato >= std::numeric_limits<qint32>::min() &&
          arrotondato <= std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(arrotondato);
}

// An option whose text does not fit widens up to its frame's edge, moving left when the room
// to the right is not enough.
void adattaOpzione(QRadioButton* opzione) {
    const int serve = opzione->sizeHint().width();
    const QRect g = opzione->geometry();
    if (serve <= g.width())
        return;
    const int bordo = opzione->parentWidget()->width() - px(60);
    opzione->setGeometry(std::min(g.left(), std::max(0, bordo - serve)), g.top(), serve, g.height());
}

} // namespace

frmMateriali::frmMateriali(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi,
                           AperturaParametri& parametri, QWidget* principale)
    : FinestraFoglio({Foglio::Materiali, "i materiali del modello", "i materiali del modello"}, archivio,
                     stato, messaggi, principale),
      m_parametri(parametri) {
    costruisci();
    offriDettaglio(
        [this](Testi& testi, const std::optional<RigaParametri>& righe, Traccia* traccia) {
            return Materiali::calcolaTracciato(testi, righe, m_stato.VolCalcMatrice, m_stato.VolCalcPunzone,
                                               {P1, P2, P3}, traccia);
        },
        QStringLiteral("Calcola"));
    completa();
}

QLineEdit* frmMateriali::riga(QWidget* genitore, int alto, int sinistraDidascalia, int sinistraCampo,
                              const Materiali::Campo& dati, const QString& unita) {
    const QString didascalia = QString::fromUtf8(dati.didascalia);
    // The caption runs up to the field; the unit sits just past the field's right edge.
    etichetta(genitore, QStringLiteral("Label%1").arg(++m_etichette), didascalia, sinistraDidascalia, alto,
              sinistraCampo - sinistraDidascalia - 60, 285);
    QLineEdit* c = campo(genitore, txt(dati), sinistraCampo, alto, 1695, 285);
    if (!unita.isEmpty()) {
        const bool euro = unita == QStringLiteral("€");
        QLabel* u = etichetta(genitore, QStringLiteral("Label%1").arg(++m_etichette), unita,
                              sinistraCampo + 1800, alto, euro ? 255 : 495, 285);
        if (euro)
            u->setFont(carattere(9.75));
    }
    return c;
}

void frmMateriali::costruisciBlocco(QWidget* pagina, bool matrice) {
    const Blocco& b = matrice ? Matrice : Punzone;
    const QString euro = QStringLiteral("€"), dm3 = QStringLiteral("dm3");

    QGroupBox* grezzo = cornice(pagina, b.grezzo, 240, 720, 5055, 1575);
    riga(grezzo, 360, 120, 1560, b.campi.volume, dm3);
    riga(grezzo, 960, 120, 1560, b.campi.costo, euro);

    QGroupBox* portastampo = cornice(pagina, b.portastampo, 240, 2640, 5055, 4335);
    riga(portastampo, 600, 240, 1680, b.campi.volumePortastampo, dm3);
    riga(portastampo, 960, 240, 1680, b.campi.costoPortastampo, euro);

    QGroupBox* sede = cornice(portastampo, b.lavorazione, 240, 1680, 4335, 1815);
    const Opzione& opzionePiana = b.chiusura.opzioni[0];
    const Opzione& opzioneNonPiana = b.chiusura.opzioni[1];
    QRadioButton* piana = opzione(sede, opzionePiana, 360, 360, 2040, 255);
    QRadioButton* nonPiana = opzione(sede, opzioneNonPiana, 2520, 360, 1695, 255);
    adattaOpzione(piana);
    adattaOpzione(nonPiana);
    riga(sede, 960, 240, 1680, b.campi.volumeSede, dm3);
    riga(sede, 1320, 240, 1680, b.campi.costoSede, euro);

    riga(portastampo, 3720, b.sinistraPortastampo, 2640, b.campi.totalePortastampo, euro);
    riga(pagina, 7200, 1920, 3960, b.campi.totale, euro);

    // Each frame is its own group: the die's, the punch's and the injection choices are independent.
    auto* gruppo = new QButtonGroup(this);
    gruppo->setObjectName(QStringLiteral("%1Gruppo").arg(QLatin1String(b.lavorazione.nome)));
    gruppo->addButton(piana, opzionePiana.valore);
    gruppo->addButton(nonPiana, opzioneNonPiana.valore);
    piana->setChecked(true);
    for (const Opzione& o : b.chiusura.opzioni)
        connect(gruppo->button(o.valore), &QAbstractButton::clicked, this,
                [this, matrice, valore = o.valore] { sceltaChiusura(matrice, valore); });
    (matrice ? m_chiusuraMatrice : m_chiusuraPunzone) = gruppo;
}

void frmMateriali::costruisciNormalizzati(QWidget* pagina) {
    const QString euro = QStringLiteral("€");

    QGroupBox* tipo = cornice(pagina, Materiali::TipoIniezione, 360, 840, 5895, 2175);
    m_iniezione = new QButtonGroup(this);
    m_iniezione->setObjectName(QStringLiteral("%1Gruppo").arg(QLatin1String(Materiali::TipoIniezione.nome)));
    // One under the other, top to bottom.
    int alto = 360;
    for (const Opzione& o : Materiali::Iniezione.opzioni) {
        QRadioButton* b = opzione(tipo, o, 360, alto, 2415, 255);
        alto += 480;
        m_iniezione->addButton(b, o.valore);
        connect(b, &QAbstractButton::clicked, this, [this, valore = o.valore] { sceltaIniezione(valore); });
    }
    m_iniezione->button(1)->setChecked(true);
    riga(tipo, 1800, 2400, 3720, Materiali::CostoIniezione, euro);

    QGroupBox* estrattori = cornice(pagina, Materiali::CorniceEstrattori, 360, 3240, 5895, 1335);
    riga(estrattori, 360, 360, 1800, Materiali::Estrattori, QString());
    riga(estrattori, 960, 2280, 3720, Materiali::CostoEstrattori, euro);

    QGroupBox* trattamenti = cornice(pagina, Materiali::CorniceTrattamenti, 360, 4800, 5895, 1095);
    riga(trattamenti, 480, 1800, 3720, Materiali::CostoTrattamenti, euro);

    QGroupBox* normalizzati = cornice(pagina, Materiali::CorniceNormalizzati, 360, 6120, 5895, 855);
    riga(normalizzati, 480, 2280, 3720, Materiali::CostoNormalizzati, euro);

    riga(pagina, 7200, 2160, 4080, Materiali::TotaleNormalizzati, euro);
}

void frmMateriali::costruisci() {
    setObjectName(QStringLiteral("frmMateriali"));
    setWindowTitle(QString::fromUtf8(Materiali::Tabella.titolo));
    // The layout's twips were measured against this font: with a larger one captions would
    // not fit between their left edge and their field.
    setFont(carattere(8.25));
    finestraFissa(this, 9225, 8865);

    m_schede = new QTabWidget(this);
    m_schede->setObjectName(QStringLiteral("SSTab1"));
    m_schede->setGeometry(rettangolo(240, 240, 6855, 7695));
    costruisciBlocco(pagina(m_schede, Materiali::PaginaMatrice), true);
    costruisciBlocco(pagina(m_schede, Materiali::PaginaPunzone), false);
    costruisciNormalizzati(pagina(m_schede, Materiali::PaginaNormalizzati));
    m_schede->setCurrentIndex(0);

    // Confirmed or cancelled, the parameter sheet has closed: recalculate with what is stored now.
    pulsantiCalcolatore(
        {"&Calcola", QRect(7560, 720, 1455, 735), QRect(7560, 1680, 1455, 495), QRect(7560, 6480, 1455, 735),
         QRect(7560, 7440, 1455, 495)},
        [this] { m_parametri.apriModale(this); }, [this] { calcola(); });

    // Its designed width (1815) runs under txt19: the caption stops at the field instead.
    const QString totale = QString::fromUtf8(Materiali::TotaleMateriali.didascalia);
    etichetta(this, QStringLiteral("Label%1").arg(++m_etichette), totale, 2880, 8280, 4560 - 2880 - 60, 285);
    campo(this, txt(Materiali::TotaleMateriali), 4560, 8280, 1695, 285);
    etichetta(this, QStringLiteral("Label%1").arg(++m_etichette), QStringLiteral("€"), 6360, 8280, 255, 255)
        ->setFont(carattere(9.75));

    coloraCampi(this);
}

QString frmMateriali::nomeCampo(const QString& campo) const {
    // The innermost frame, then the tab: «Volume» ("Grezzo matrice", "Materiali matrice").
    return CampiFoglio::nomeCampo(Materiali::Tabella, campo);
}

bool frmMateriali::calcola() {
    AzzeraCampiVuoti(this);
    return calcolaCampi([this](Testi& testi, const std::optional<RigaParametri>& parametri) {
        return Materiali::calcola(testi, parametri, m_stato.VolCalcMatrice, m_stato.VolCalcPunzone,
                                  {P1, P2, P3});
    });
}

void frmMateriali::seleziona(QButtonGroup* gruppo, QAbstractButton* pulsante) {
    if (pulsante) {
        pulsante->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked: lift that for a moment to clear them all.
    gruppo->setExclusive(false);
    for (QAbstractButton* b : gruppo->buttons())
        b->setChecked(false);
    gruppo->setExclusive(true);
}

void frmMateriali::carica() {
    AzzeraCampiVuoti(this);
    P1 = 1.0;
    P2 = 1.0;
    P3 = 1;
    seleziona(m_chiusuraMatrice, m_chiusuraMatrice->button(1));
    seleziona(m_chiusuraPunzone, m_chiusuraPunzone->button(1));
    seleziona(m_iniezione, m_iniezione->button(1));

    if (const auto trovata = leggiRiga()) {
        const Riga& salvata = *trovata;
        // The mould bases' volumes and material costs (v20 to v23) are results that the
        // calculation below rewrites; they are not shown back.
        Riga mostrata = salvata;
        for (const Materiali::Campo* c :
             {&Materiali::VolumePortamatrice, &Materiali::CostoMaterialePortamatrice,
              &Materiali::VolumePortapunzone, &Materiali::CostoMaterialePortapunzone})
            mostrata.remove(QLatin1String(c->colonna));
        Campi::mostra(this, Materiali::Tabella, mostrata);

        // A value with no button of its own (an empty column, a row edited elsewhere) selects
        // none, and counts as non-flat parting or as no injection type.
        auto chiusura = [](QButtonGroup* gruppo, const std::optional<double>& valore) -> QAbstractButton* {
            if (valore && (*valore == 1.0 || *valore == 2.0))
                return gruppo->button(int(*valore));
            return nullptr;
        };
        P1 = salvata.value(QLatin1String(Materiali::ChiusuraMatrice.colonna));
        seleziona(m_chiusuraMatrice, chiusura(m_chiusuraMatrice, P1));
        P2 = salvata.value(QLatin1String(Materiali::ChiusuraPunzone.colonna));
        seleziona(m_chiusuraPunzone, chiusura(m_chiusuraPunzone, P2));
        P3 = intero(salvata.value(QLatin1String(Materiali::Iniezione.colonna)));
        seleziona(m_iniezione, P3 ? m_iniezione->button(*P3) : nullptr);
    }

    // The raw blocks always come from what the machining sheet published.
    findChild<QLineEdit*>(txt(Materiali::VolumeMatrice))
        ->setText(Numeri::mostra(m_stato.VolGrezzoMatrice).value_or(QString()));
    findChild<QLineEdit*>(txt(Materiali::VolumePunzone))
        ->setText(Numeri::mostra(m_stato.VolGrezzoPunzone).value_or(QString()));
    calcola();
}

std::optional<FinestraFoglio::DaSalvare> frmMateriali::prepara() {
    if (!calcola())
        return std::nullopt;
    const Testi testi = Campi::leggi(this);
    Materiali::Totali totali;
    if (const auto guasto = Materiali::totali(testi, totali)) {
        segnala(*guasto);
        return std::nullopt;
    }
    DaSalvare daSalvare;
    if (m_stato.CodiceModello > 0) {
        if (const auto guasto = Campi::riga(testi, Materiali::Tabella, daSalvare.riga)) {
            segnala(*guasto);
            return std::nullopt;
        }
        daSalvare.riga.insert(QLatin1String(Materiali::ChiusuraMatrice.colonna), P1);
        daSalvare.riga.insert(QLatin1String(Materiali::ChiusuraPunzone.colonna), P2);
        daSalvare.riga.insert(QLatin1String(Materiali::Iniezione.colonna),
                              P3 ? std::optional<double>(*P3) : std::nullopt);
    }
    daSalvare.pubblica = [this, totali] {
        m_stato.CostoTotMateriali = totali.CostoTotMateriali;
        m_stato.CostoMateriali = totali.CostoMateriali;
        m_stato.CostoPortastampo = totali.CostoPortastampo;
        m_stato.CostoNormalizzati = totali.CostoNormalizzati;
        m_stato.CostoIniezione = totali.CostoIniezione;
        m_stato.CostoTrattamenti = totali.CostoTrattamenti;
        m_stato.TotaliValidi = true;
        m_stato.ModelloMateriali = m_stato.CodiceModello;
    };
    return daSalvare;
}

QString frmMateriali::salvato() const {
    return QStringLiteral("i materiali del modello %1").arg(m_stato.CodiceModello);
}

void frmMateriali::sceltaChiusura(bool matrice, double valore) {
    (matrice ? P1 : P2) = valore;
    calcola();
}

void frmMateriali::sceltaIniezione(qint32 tipo) {
    P3 = tipo;
    // The cost of the chosen type shows at once, from the current rates; a missing rate is
    // reported by the calculation that follows.
    if (const auto parametri = m_archivio.leggiParametri()) {
        Testi testi = Campi::leggi(this);
        if (!Materiali::costoIniezione(testi, *parametri, P3))
            Campi::scrivi(this, testi);
    }
    calcola();
}

} // namespace offertix

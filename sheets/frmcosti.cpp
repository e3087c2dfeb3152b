#include "sheets/frmcosti.h"

#include "core/messaggi.h"
#include "core/numeri.h"
#include "core/statopreventivo.h"
#include "params/aperturaparametri.h"
#include "sheets/calcolocosti.h"
#include "store/archivio.h"
#include "ui/aspetto.h"
#include "ui/azzeracampivuoti.h"
#include "ui/campi.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace offertix {

using namespace Aspetto;

frmCosti::frmCosti(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi,
                   AperturaParametri& parametri, QWidget* principale)
    : FinestraFoglio({Foglio::Costi, "i costi aggiuntivi", "i costi aggiuntivi"}, archivio, stato, messaggi,
                     principale),
      m_parametri(parametri) {
    costruisci();
    offriDettaglio(
        [this](Testi& testi, const std::optional<RigaParametri>& righe,
               Traccia* traccia) -> std::optional<Guasto> {
            // Another model's totals explain nothing here, as they calculate nothing.
            if (totaliDiAltroModello(m_stato, {FoglioPubblicato::Lavorazioni, FoglioPubblicato::Materiali}))
                return std::nullopt;
            // On a copy: explaining an amount publishes nothing.
            StatoPreventivo stato = m_stato;
            return Costi::calcolaTracciato(testi, righe, stato, traccia);
        },
        QStringLiteral("Calcola"));
    completa();
}

frmCosti::~frmCosti() = default;

void frmCosti::costruisci() {
    setObjectName(QStringLiteral("frmCosti"));
    setWindowTitle(QString::fromUtf8(Costi::Tabella.titolo));
    finestraFissa(this, 6600, 5205);
    // The captions were sized for the classic 8-point dialog font; a larger default would cut them.
    setFont(carattere(8.25));

    const QFont euro = carattere(9.75);

    // A caption and its field, from the sheet's field table.
    const auto riga = [](QWidget* genitore, const char* etichettaNome, const Costi::Campo& c, int l, int t,
                         int w, int sinistraCampo) {
        etichetta(genitore, QLatin1String(etichettaNome), QString::fromUtf8(c.didascalia), l, t, w, 255);
        return campo(genitore, QLatin1String(c.nome), sinistraCampo, t, 1695, 285);
    };

    QGroupBox* frame9 = cornice(this, Costi::CorniceProgettazione, 240, 240, 4215, 1695);
    riga(frame9, "Label1", Costi::Ore, 120, 360, 1455, 1560);
    QLineEdit* txt2 = riga(frame9, "Label2", Costi::Progettazione, 120, 1080, 1455, 1560);
    colora(txt2, Rosso, Grigio);
    // What fills each grey field, for an estimator who finds it empty.
    txt2->setToolTip(QStringLiteral("Calcolato da «Calcola»: ore di progettazione per il costo orario dei "
                                    "parametri."));
    etichetta(frame9, QStringLiteral("Label3"), QStringLiteral("€"), 3360, 1080, 615, 255)->setFont(euro);

    QGroupBox* frame1 = cornice(this, Costi::CorniceAggiuntivi, 240, 2280, 4215, 1695);
    QLineEdit* txt3 = riga(frame1, "Label4", Costi::Carrelli, 120, 360, 1455, 1560);
    txt3->setToolTip(
        QStringLiteral("Indicare una percentuale di influenza dei carrelli sul costo totale dello stampo"));
    QLineEdit* txt4 = riga(frame1, "Label5", Costi::Aggiuntivi, 120, 1080, 1455, 1560);
    colora(txt4, QColor(), QColor(Qt::white));
    txt4->setToolTip(QStringLiteral(
        "Indicare una percentuale di influenza dei costi aggiuntivi sul costo totale dello stampo"));

    QLineEdit* txt5 = riga(this, "Label6", Costi::Totale, 360, 4440, 1695, 2040);
    colora(txt5, Rosso, Grigio);
    txt5->setToolTip(
        QStringLiteral("Calcolato da «Calcola»: carrelli più costi aggiuntivi, in percentuale del "
                       "costo di materiali, lavorazione e progettazione."));
    etichetta(this, QStringLiteral("Label7"), QStringLiteral("€"), 3840, 4440, 615, 255)->setFont(euro);

    m_parametriPulsante = pulsantiCalcolatore(
                              {"Calcola", QRect(4920, 360, 1455, 735), QRect(4920, 1320, 1455, 495),
                               QRect(4920, 3360, 1455, 855), QRect(4920, 4440, 1455, 495)},
                              [this] { m_parametri.apriModale(this); }, [this] { calcolaIn(m_stato); })
                              .parametri;
}

void frmCosti::carica() {
    AzzeraCampiVuoti(this);
    if (const auto riga = leggiRiga())
        Campi::mostra(this, Costi::Tabella, *riga);
}

QString frmCosti::nomeCampo(const QString& campo) const {
    // «Carrelli %» ("Costi aggiuntivi"): the caption, then the frame that holds the field.
    return CampiFoglio::nomeCampo(Costi::Tabella, campo);
}

bool frmCosti::calcolaIn(StatoPreventivo& stato) {
    // The surcharges act on the machining and materials totals: another model's would price
    // this model with that one's mould.
    if (const auto altro =
            totaliDiAltroModello(stato, {FoglioPubblicato::Lavorazioni, FoglioPubblicato::Materiali})) {
        m_messaggi.avvisa(*altro);
        return false;
    }
    return calcolaCampi([&stato](Testi& testi, const std::optional<RigaParametri>& parametri) {
        return Costi::calcola(testi, parametri, stato);
    });
}

void frmCosti::segnala(const Guasto& guasto) {
    FinestraFoglio::segnala(guasto);
    // A rate that cannot be used is mended on the parameter sheet: its button is the next step.
    if (guasto.campo.isEmpty())
        Campi::mettiAFuoco(m_parametriPulsante);
}

std::optional<FinestraFoglio::DaSalvare> frmCosti::prepara() {
    // The surcharges are computed aside and published only once the row is safely stored, so a
    // confirm that fails leaves the quote as it was.
    StatoPreventivo calcolato = m_stato;
    if (!calcolaIn(calcolato))
        return std::nullopt;
    const Testi testi = Campi::leggi(this);
    const QString campoProgettazione = QLatin1String(Costi::Progettazione.nome);
    const auto progettazione = Numeri::leggi(testi.value(campoProgettazione));
    if (!progettazione) {
        segnala(Guasto{Guasto::Tipo::CampoNonNumero, campoProgettazione, 0, testi.value(campoProgettazione)});
        return std::nullopt;
    }
    DaSalvare daSalvare;
    if (m_stato.CodiceModello > 0) {
        if (const auto guasto = Campi::riga(testi, Costi::Tabella, daSalvare.riga)) {
            segnala(*guasto);
            return std::nullopt;
        }
    }
    daSalvare.pubblica = [this, calcolato, progettazione = *progettazione] {
        m_stato.CostoCarrelli = calcolato.CostoCarrelli;
        m_stato.CostoAggiuntivi = calcolato.CostoAggiuntivi;
        m_stato.CostoProgettazione = progettazione;
        m_stato.TotaliValidi = true;
        m_stato.ModelloCosti = m_stato.CodiceModello;
    };
    return daSalvare;
}

} // namespace offertix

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
    completa();
}

frmCosti::~frmCosti() = default;

void frmCosti::costruisci() {
    setObjectName(QStringLiteral("frmCosti"));
    setWindowTitle(QStringLiteral("Costi aggiuntivi"));
    finestraFissa(this, 6600, 5205);
    // The captions were sized for the classic 8-point dialog font; a larger default would cut them.
    setFont(carattere(8.25));

    const QFont euro = carattere(9.75);

    QGroupBox* frame9 =
        cornice(this, QStringLiteral("Frame9"), QStringLiteral("Progettazione"), 240, 240, 4215, 1695);
    etichetta(frame9, QStringLiteral("Label1"), QStringLiteral("Tempo (ore)"), 120, 360, 1455, 255);
    campo(frame9, QStringLiteral("txt1"), 1560, 360, 1695, 285);
    etichetta(frame9, QStringLiteral("Label2"), QStringLiteral("Costo progettazione"), 120, 1080, 1455, 255);
    QLineEdit* txt2 = campo(frame9, QStringLiteral("txt2"), 1560, 1080, 1695, 285);
    colora(txt2, Rosso, Grigio);
    etichetta(frame9, QStringLiteral("Label3"), QStringLiteral("€"), 3360, 1080, 615, 255)->setFont(euro);

    QGroupBox* frame1 =
        cornice(this, QStringLiteral("Frame1"), QStringLiteral("Costi aggiuntivi"), 240, 2280, 4215, 1695);
    etichetta(frame1, QStringLiteral("Label4"), QStringLiteral("Carrelli %"), 120, 360, 1455, 255);
    QLineEdit* txt3 = campo(frame1, QStringLiteral("txt3"), 1560, 360, 1695, 285);
    txt3->setToolTip(
        QStringLiteral("Indicare una percentuale di influenza dei carrelli sul costo totale dello stampo"));
    etichetta(frame1, QStringLiteral("Label5"), QStringLiteral("Costi aggiuntivi %"), 120, 1080, 1455, 255);
    QLineEdit* txt4 = campo(frame1, QStringLiteral("txt4"), 1560, 1080, 1695, 285);
    colora(txt4, QColor(), QColor(Qt::white));
    txt4->setToolTip(QStringLiteral(
        "Indicare una percentuale di influenza dei costi aggiuntivi sul costo totale dello stampo"));

    etichetta(this, QStringLiteral("Label6"), QStringLiteral("Costi aggiuntivi totali"), 360, 4440, 1695,
              255);
    QLineEdit* txt5 = campo(this, QStringLiteral("txt5"), 2040, 4440, 1695, 285);
    colora(txt5, Rosso, Grigio);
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
        Campi::mostra(this, *riga);
}

QString frmCosti::nomeCampo(const QString& campo) const {
    static const QHash<QString, QString> nomi = {
        {QStringLiteral("txt1"), QStringLiteral("«Tempo (ore)» (\"Progettazione\")")},
        {QStringLiteral("txt2"), QStringLiteral("«Costo progettazione» (\"Progettazione\")")},
        {QStringLiteral("txt3"), QStringLiteral("«Carrelli %» (\"Costi aggiuntivi\")")},
        {QStringLiteral("txt4"), QStringLiteral("«Costi aggiuntivi %» (\"Costi aggiuntivi\")")},
        {QStringLiteral("txt5"), QStringLiteral("«Costi aggiuntivi totali»")},
    };
    return nomi.value(campo, campo);
}

bool frmCosti::calcolaIn(StatoPreventivo& stato) {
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
    const QString campoProgettazione = QStringLiteral("txt2");
    const auto progettazione = Numeri::leggi(testi.value(campoProgettazione));
    if (!progettazione) {
        segnala(Guasto{Guasto::Tipo::CampoNonNumero, campoProgettazione, 0, testi.value(campoProgettazione)});
        return std::nullopt;
    }
    DaSalvare daSalvare;
    if (m_stato.CodiceModello > 0) {
        if (const auto guasto = Campi::riga(testi, Archivio::colonne(Foglio::Costi), daSalvare.riga)) {
            segnala(*guasto);
            return std::nullopt;
        }
    }
    daSalvare.pubblica = [this, calcolato, progettazione = *progettazione] {
        m_stato.CostoCarrelli = calcolato.CostoCarrelli;
        m_stato.CostoAggiuntivi = calcolato.CostoAggiuntivi;
        m_stato.CostoProgettazione = progettazione;
        m_stato.TotaliValidi = true;
    };
    return daSalvare;
}

} // namespace offertix

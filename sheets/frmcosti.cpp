#include "frmcosti.h"

#include "aperturaparametri.h"
#include "archivio.h"
#include "aspetto.h"
#include "azzeracampivuoti.h"
#include "calcolocosti.h"
#include "campi.h"
#include "messaggi.h"
#include "numeri.h"
#include "statopreventivo.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace offertix {

using namespace Aspetto;

frmCosti::frmCosti(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi,
                   AperturaParametri& parametri, QWidget* principale)
    : QDialog(nullptr), m_archivio(archivio), m_stato(stato), m_messaggi(messaggi), m_parametri(parametri) {
    costruisci();
    // On the screen the user works on: the main window's, else the primary one.
    QScreen* schermo = principale ? principale->screen() : nullptr;
    if (schermo) {
        setScreen(schermo);
        const QRect area = schermo->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    } else {
        centra(this);
    }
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

    QPushButton* calcolaPulsante =
        pulsante(this, QStringLiteral("cmdCalcola"), QStringLiteral("Calcola"), 4920, 360, 1455, 735);
    calcolaPulsante->setDefault(true);
    m_parametriPulsante =
        pulsante(this, QStringLiteral("cmdParametri"), QStringLiteral("&Parametri"), 4920, 1320, 1455, 495);
    QPushButton* confermaPulsante =
        pulsante(this, QStringLiteral("Command8"), QStringLiteral("&Conferma"), 4920, 3360, 1455, 855);
    QPushButton* annullaPulsante =
        pulsante(this, QStringLiteral("Command9"), QStringLiteral("&Annulla"), 4920, 4440, 1455, 495);

    connect(calcolaPulsante, &QPushButton::clicked, this, [this] { calcola(); });
    connect(m_parametriPulsante, &QPushButton::clicked, this, &frmCosti::apriParametri);
    connect(confermaPulsante, &QPushButton::clicked, this, &frmCosti::conferma);
    // Closing stores nothing, from this button as from the close box.
    connect(annullaPulsante, &QPushButton::clicked, this, &QWidget::close);
}

void frmCosti::closeEvent(QCloseEvent* evento) {
    evento->accept();
}

void frmCosti::carica() {
    AzzeraCampiVuoti(this);
    const auto riga = m_riga.carica(Foglio::Costi, m_stato.CodiceModello);
    if (!riga) {
        m_messaggi.avvisa(QStringLiteral("Impossibile leggere i costi aggiuntivi: %1 !").arg(riga.errore()));
        return;
    }
    if (*riga)
        Campi::mostra(this, **riga);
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

bool frmCosti::calcolaIn(StatoPreventivo& stato, Testi& testi) {
    const auto parametri = m_archivio.leggiParametri();
    if (!parametri) {
        m_messaggi.avvisa(QStringLiteral("Impossibile leggere i parametri: %1 !").arg(parametri.errore()));
        return false;
    }
    testi = Campi::leggi(this);
    const auto guasto = calcolaCosti(testi, *parametri, stato);
    // What was computed before a failure stays on show.
    Campi::scrivi(this, testi);
    if (guasto) {
        segnala(*guasto);
        return false;
    }
    return true;
}

void frmCosti::segnala(const Guasto& guasto) {
    Campi::segnala(m_messaggi, this, guasto, [this](const QString& campo) { return nomeCampo(campo); });
    // A rate that cannot be used is mended on the parameter sheet: its button is the next step.
    if (guasto.campo.isEmpty())
        Campi::mettiAFuoco(m_parametriPulsante);
}

void frmCosti::calcola() {
    Testi testi;
    calcolaIn(m_stato, testi);
}

void frmCosti::apriParametri() {
    m_parametri.apriModale(this);
    // Confirmed or cancelled, the rate may have changed: recalculate with what is stored now.
    calcola();
}

void frmCosti::conferma() {
    AzzeraCampiVuoti(this);
    // The surcharges are computed aside and published only once the row is safely stored, so a
    // confirm that fails leaves the quote as it was.
    StatoPreventivo calcolato = m_stato;
    Testi testi;
    if (!calcolaIn(calcolato, testi))
        return;
    const QString campoProgettazione = QStringLiteral("txt2");
    const auto progettazione = Numeri::leggi(testi.value(campoProgettazione));
    if (!progettazione) {
        segnala(Guasto{Guasto::Tipo::CampoNonNumero, campoProgettazione, 0, testi.value(campoProgettazione)});
        return;
    }
    if (m_stato.CodiceModello > 0) {
        Riga riga;
        if (const auto guasto = Campi::riga(testi, Archivio::colonne(Foglio::Costi), riga)) {
            segnala(*guasto);
            return;
        }
        const auto salvato = m_riga.salva(Foglio::Costi, m_stato.CodiceModello, riga);
        if (!salvato) {
            m_messaggi.avvisa(
                QStringLiteral("Impossibile salvare i costi aggiuntivi: %1 !").arg(salvato.errore()));
            return;
        }
        if (!*salvato)
            return;
    }
    m_stato.CostoCarrelli = calcolato.CostoCarrelli;
    m_stato.CostoAggiuntivi = calcolato.CostoAggiuntivi;
    m_stato.CostoProgettazione = *progettazione;
    m_stato.TotaliValidi = true;
    close();
}

} // namespace offertix

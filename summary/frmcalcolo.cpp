#include "summary/frmcalcolo.h"

#include "core/messaggi.h"
#include "core/statopreventivo.h"
#include "store/archivio.h"
#include "summary/riepilogo.h"
#include "ui/aspetto.h"
#include "ui/campi.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <array>

namespace offertix {

using namespace Aspetto;

namespace {

struct RigaRiepilogo {
    int alto; // twips
    const char* etichetta;
    const char* euro;
};

// Where the rows of the field table stand, top to bottom, and the names of their captions.
constexpr std::array<RigaRiepilogo, std::size(Riepilogo::CampiRiepilogo)> Righe = {{
    {960, "Label38", "Label33"},
    {1320, "Label37", "Label32"},
    {1680, "Label1", "Label3"},
    {2040, "Label5", "Label4"},
    {2400, "Label6", "Label7"},
    {2760, "Label9", "Label8"},
    {3120, "Label10", "Label11"},
    {3480, "Label2", "Label12"},
    {4440, "Label13", "Label15"},
    {5280, "Label14", "Label16"},
    {5640, "Label17", "Label19"},
}};

// Every caption of the window shares the design's font. A fallback family runs wider than
// "MS Sans Serif" and would cut the longest row caption at its field, so then all of them narrow
// together.
void adattaDidascalie(const QList<QLabel*>& righe, const QList<QLabel*>& altre) {
    QFont f = carattere(8.25);
    for (const int stretch : {int(QFont::Unstretched), int(QFont::SemiCondensed), int(QFont::Condensed)}) {
        f.setStretch(stretch);
        for (QLabel* l : righe + altre)
            l->setFont(f);
        if (std::all_of(righe.cbegin(), righe.cend(),
                        [](const QLabel* l) { return l->sizeHint().width() <= l->width(); }))
            return;
    }
}

} // namespace

frmCalcolo::frmCalcolo(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi, QWidget* principale)
    : FinestraFoglio({Foglio::Totali, "il riepilogo del modello", "il riepilogo del modello"}, archivio,
                     stato, messaggi, principale, principale) {
    // The amounts are stored as they stand: an empty one stays empty.
    senzaAzzeramento();
    costruisci();
    offriDettaglio(
        [this](Testi& testi, const std::optional<RigaParametri>&, Traccia* traccia) -> std::optional<Guasto> {
            // Another model's totals explain nothing here, as they fill nothing.
            if (totaliDiAltroModello(m_stato, {FoglioPubblicato::Lavorazioni, FoglioPubblicato::Materiali,
                                               FoglioPubblicato::Costi}))
                return std::nullopt;
            return Riepilogo::aggiornaTracciato(m_stato, testi, traccia);
        },
        QStringLiteral("Aggiorna"), false);
    completa();
}

// A field named in a message by its row's caption, e.g. «Costo aggiuntivi».
QString frmCalcolo::nomeCampo(const QString& campo) const {
    return CampiFoglio::nomeCampo(Riepilogo::Tabella, campo);
}

QString frmCalcolo::didascalia(const QString& campo) {
    const CampoFoglio* c = Riepilogo::Tabella.campo(campo);
    return c ? QString::fromUtf8(c->didascalia) : campo;
}

void frmCalcolo::costruisci() {
    setObjectName(QStringLiteral("frmCalcolo"));
    setWindowTitle(QString::fromUtf8(Riepilogo::Tabella.titolo));
    finestraFissa(this, 7050, 8235);

    QLabel* modello =
        etichetta(this, QStringLiteral("Label20"), QStringLiteral("Modello:"), 360, 360, 615, 255);
    m_titolo = etichetta(this, QStringLiteral("Label18"), QString(), 1080, 240, 5835, 435);
    // A description is shown as typed, never read as markup.
    m_titolo->setTextFormat(Qt::PlainText);
    m_titolo->setFont(carattere(18, true));
    colora(m_titolo, Blu);

    QList<QLabel*> didascalie, altre{modello};
    for (size_t i = 0; i < Righe.size(); ++i) {
        const RigaRiepilogo& r = Righe[i];
        const CampoFoglio& c = Riepilogo::CampiRiepilogo[i];
        didascalie << etichetta(this, QLatin1String(r.etichetta), QString::fromUtf8(c.didascalia), 360,
                                r.alto, 2580, 255);
        campo(this, QLatin1String(c.nome), 3000, r.alto, 1815, 285);
        altre << etichetta(this, QLatin1String(r.euro), QStringLiteral("€"), 4920, r.alto, 495, 255);
    }
    adattaDidascalie(didascalie, altre);
    // Its design width is just its text in "MS Sans Serif"; it follows its text in the font at hand,
    // so it is never cut, and still ends before the title.
    modello->resize(modello->sizeHint().width(), modello->height());
    linea(this, QStringLiteral("Line1"), 360, 4200, 6600, 4200);
    linea(this, QStringLiteral("Line2"), 360, 4920, 6600, 4920);

    m_aggiorna =
        pulsante(this, QStringLiteral("cmdAggiorna"), QStringLiteral("Aggiorna"), 2520, 7440, 2175, 615);
    pulsanteConferma(QRect(4800, 7440, 2055, 615));
    connect(m_aggiorna, &QPushButton::clicked, this, &frmCalcolo::aggiorna);
}

void frmCalcolo::carica() {
    // The published totals may be shown only while they belong to the current model.
    m_aggiorna->setEnabled(m_stato.TotaliValidi);

    if (const auto riga = leggiRiga())
        Campi::mostra(this, Riepilogo::Tabella, *riga);

    m_titolo->setText(m_stato.DescrModello);
    m_titolo->adjustSize();
}

void frmCalcolo::aggiorna() {
    // A quote is one model's: a total a sheet published for another model fills nothing.
    if (const auto altro = totaliDiAltroModello(
            m_stato, {FoglioPubblicato::Lavorazioni, FoglioPubblicato::Materiali, FoglioPubblicato::Costi})) {
        m_messaggi.avvisa(*altro);
        return;
    }
    Testi testi = Campi::leggi(this);
    const auto guasto = Riepilogo::aggiorna(m_stato, testi);
    Campi::scrivi(this, testi);
    if (guasto)
        segnala(*guasto);
}

std::optional<FinestraFoglio::DaSalvare> frmCalcolo::prepara() {
    DaSalvare daSalvare;
    // Every amount is checked before anything is written: a row is stored whole or not at all.
    if (const auto guasto = Campi::riga(Campi::leggi(this), Riepilogo::Tabella, daSalvare.riga)) {
        segnala(*guasto);
        return std::nullopt;
    }
    return daSalvare;
}

Esito<bool> frmCalcolo::salva(const Riga& riga) {
    // Under the current code whatever it is, 0 included.
    return m_riga.salva(Foglio::Totali, m_stato.CodiceModello, riga);
}

} // namespace offertix

/*
 * One table drives the whole dialog: each row ties a field to its caption and its number in
 * RegoleRapido, and building, filling and confirming all loop over it. The constructor leaves the
 * fields empty, so carica has to run before the dialog is shown. It reads through attuali, which
 * is static so that the current rules can also be had without a window. conferma gathers the
 * fields into a new RegoleRapido and writes it only once every value has passed.
 */
#include "quick/frmregolepreventivorapido.h"

#include "core/messaggi.h"
#include "core/numeri.h"
#include "store/archivio.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace offertix {

namespace {

// membro is a pointer to member, so one loop can read or write a different double of RegoleRapido
// for each row.
struct Voce {
    const char* nome;       // objectName
    const char* didascalia; // the caption, as a message names the field
    double RegoleRapido::*membro;
    bool lunghezza; // a length: negative makes no block
};
// A row's position is also its field's index in m_campi, so the two sizes must stay equal: a sixth
// row added here alone would write past the end of m_campi. The order is that of the screen and of
// the checks.
constexpr std::array<Voce, 5> Voci = {{
    {"txtMuro", "Muro laterale (mm per lato)", &RegoleRapido::muro, true},
    {"txtFondo", "Fondo sotto la cavità (mm)", &RegoleRapido::fondo, true},
    {"txtFresato", "% Vol Fresato", &RegoleRapido::fresato, false},
    {"txtTornito", "% Vol Tornito", &RegoleRapido::tornito, false},
    {"txtRilavorare", "% Sup da rilavorare", &RegoleRapido::rilavorare, false},
}};

} // namespace

frmRegolePreventivoRapido::frmRegolePreventivoRapido(Archivio& archivio, Messaggi& messaggi,
                                                     QWidget* genitore)
    : QDialog(genitore), m_archivio(archivio), m_messaggi(messaggi) {
    setObjectName(QStringLiteral("frmRegolePreventivoRapido"));
    setWindowTitle(QStringLiteral("Regole del preventivo rapido"));

    auto* spiegazione = new QLabel(
        QStringLiteral("Il grezzo di ogni semistampo è l'ingombro del pezzo più un muro per lato, "
                       "alto quanto il pezzo da quel lato più il fondo. Le percentuali valgono per "
                       "matrice e punzone."),
        this);
    spiegazione->setWordWrap(true);
    auto* modulo = new QFormLayout;
    for (size_t i = 0; i < Voci.size(); ++i) {
        auto* campo = new QLineEdit(this);
        campo->setObjectName(QLatin1String(Voci[i].nome));
        campo->setAlignment(Qt::AlignRight);
        m_campi[i] = campo;
        modulo->addRow(QString::fromUtf8(Voci[i].didascalia), campo);
    }
    auto* pulsanti = new QDialogButtonBox(this);
    QPushButton* conferma = pulsanti->addButton(QStringLiteral("&Conferma"), QDialogButtonBox::AcceptRole);
    conferma->setObjectName(QStringLiteral("cmdConferma"));
    conferma->setDefault(true);
    QPushButton* annulla = pulsanti->addButton(QStringLiteral("&Annulla"), QDialogButtonBox::RejectRole);
    annulla->setObjectName(QStringLiteral("cmdAnnulla"));
    // Tied to conferma and not to accept, so that a refused value or a failed write leaves the
    // dialog open.
    connect(conferma, &QPushButton::clicked, this, &frmRegolePreventivoRapido::conferma);
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);

    auto* colonna = new QVBoxLayout(this);
    colonna->addWidget(spiegazione);
    colonna->addLayout(modulo);
    colonna->addWidget(pulsanti);
    setMinimumWidth(420);
}

std::optional<RegoleRapido> frmRegolePreventivoRapido::attuali(Archivio& archivio, Messaggi& messaggi) {
    const auto lette = archivio.leggiRegoleRapido();
    if (!lette) {
        messaggi.avvisa(
            QStringLiteral("Impossibile leggere le regole del preventivo rapido: %1 !").arg(lette.errore()));
        return std::nullopt;
    }
    // A failed read has already returned above; a good read that found nothing stored gives the
    // defaults here.
    return lette->value_or(RegoleRapido{});
}

bool frmRegolePreventivoRapido::carica() {
    const auto regole = attuali(m_archivio, m_messaggi);
    if (!regole)
        return false;
    // A number that mostra cannot turn into text leaves its field blank, and conferma then refuses
    // the blank.
    for (size_t i = 0; i < Voci.size(); ++i)
        m_campi[i]->setText(Numeri::mostra((*regole).*Voci[i].membro).value_or(QString()));
    return true;
}

void frmRegolePreventivoRapido::conferma() {
    RegoleRapido regole;
    for (size_t i = 0; i < Voci.size(); ++i) {
        const QString testo = m_campi[i]->text();
        const auto valore = Numeri::leggi(testo);
        const QString nome = QStringLiteral("«%1»").arg(QString::fromUtf8(Voci[i].didascalia));
        QString motivo;
        // Stops at the first bad field in table order. With "-5" typed, the wall is refused
        // because its row is a length, while a percentage goes through.
        if (!valore)
            motivo = testo.trimmed().isEmpty()
                         ? QStringLiteral("Il campo %1 è vuoto: scrivere un numero !").arg(nome)
                         : QStringLiteral("Il campo %1 non contiene un numero: \"%2\" !")
                               .arg(nome, testo.left(40));
        else if (Voci[i].lunghezza && *valore < 0)
            motivo = QStringLiteral("Il campo %1 non può essere negativo !").arg(nome);
        if (!motivo.isEmpty()) {
            m_campi[i]->setFocus(Qt::OtherFocusReason);
            // The text is selected so that typing replaces the refused value.
            m_campi[i]->selectAll();
            m_messaggi.avvisa(motivo);
            return;
        }
        regole.*Voci[i].membro = *valore;
    }
    // Reached only with all five values read; on failure the fields keep what was typed, for
    // another try.
    if (const auto salvate = m_archivio.salvaRegoleRapido(regole); !salvate) {
        m_messaggi.avvisa(QStringLiteral("Impossibile salvare le regole del preventivo rapido: %1 !")
                              .arg(salvate.errore()));
        return;
    }
    accept();
}

} // namespace offertix

/*
 * Shows the quick quote of one part file and stores it as a model. The choices in the controls
 * become a cad::SceltaRapida, leggi measures the part with it, calcola prices the measures, and
 * mostra fills the labels from whatever is there. m_letta, m_misure and m_preventivo hold the
 * outcome of each step, so a change of rules repeats the pricing without reading the file again. A
 * finished quote leaves by creaModello, which stores it whole, or by apriNeiFogli, which stores a
 * bare model and hands the machining texts on to the sheets.
 */
#include "quick/frmpreventivorapido.h"

#include "core/campofoglio.h"
#include "core/messaggi.h"
#include "core/numeri.h"
#include "quick/frmregolepreventivorapido.h"
#include "quick/registrazionerapida.h"
#include "sheets/calcololavorazioni.h"
#include "store/archivio.h"
#include "summary/frmcalcolo.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <functional>

namespace offertix {

namespace {

// A dash takes the place of a number that Numeri::mostra cannot give as text.
QString n(double valore) {
    return Numeri::mostra(valore).value_or(QStringLiteral("—"));
}

// An amount in euro as the quote prints it: two decimals in the user's form.
QString euro(const QString& testo) {
    // A text that is not a number is shown unchanged, so an empty field stays empty.
    const auto valore = Numeri::leggi(testo);
    return valore ? QLocale().toString(*valore, 'f', 2) : testo;
}

// Joins the sides with a multiplication sign, for two sides or three alike.
QString dimensioni(std::initializer_list<double> lati) {
    QStringList t;
    for (double l : lati)
        t << n(l);
    return t.join(QStringLiteral(" × "));
}

// One row of the halves' table: how it is named, its unit, and how each half's value is told
// from the part's side, its block and the machining sheet's texts.
struct RigaMezzo {
    // Second part of the label's name: "altezza" gives "matrice.altezza" and "punzone.altezza". It
    // must be unique in the table and plain ASCII, as it is read as Latin-1.
    const char* chiave;
    const char* didascalia;
    const char* unita;
    // The block and the texts arrive as null while there is no quote, so each function has to
    // return an empty text for them.
    std::function<QString(const cad::LatoParte&, const Rapido::Blocco*, const Lavorazioni::CampiMezzo&,
                          const Testi*)>
        valore;
};

// A row that shows a machining field: its caption as the sheet's table gives it, its text as the
// sheet's calculation left it.
RigaMezzo delFoglio(const char* chiave, Lavorazioni::Campo Lavorazioni::CampiMezzo::*campo,
                    const char* unita) {
    // The caption is taken from the die's field and serves both halves. The value goes through a
    // pointer to member, so the same row reads the die's or the punch's field, depending on which
    // CampiMezzo it is given.
    return {chiave, (Lavorazioni::Matrice.*campo).didascalia, unita,
            [campo](const cad::LatoParte&, const Rapido::Blocco*, const Lavorazioni::CampiMezzo& c,
                    const Testi* t) { return t ? t->value(QLatin1String((c.*campo).nome)) : QString(); }};
}

QString campo(const Testi* t, const char* nome) {
    return t ? t->value(QLatin1String(nome)) : QString();
}

// The one list behind the halves' table: costruisci makes two labels for each row and mostra fills
// them by the same keys. A row added here therefore appears in both places with no other change.
const std::vector<RigaMezzo>& righeMezzo() {
    using L = const cad::LatoParte&;
    using B = const Rapido::Blocco*;
    using C = const Lavorazioni::CampiMezzo&;
    using T = const Testi*;
    // The first four rows need the part's measures alone and stay filled when the pricing fails.
    // Those from "blocco" on need a quote and are blank without one.
    static const std::vector<RigaMezzo> righe = {
        {"altezza", "Altezza del pezzo", "mm", [](L l, B, C, T) { return n(l.altezzaMm); }},
        {"ingombro", "Ingombro del pezzo", "mm",
         [](L l, B, C, T) {
             return dimensioni({l.ingombroMm[0], l.ingombroMm[1]});
         }},
        {"volumepezzo", "Volume del pezzo", "mm3", [](L l, B, C, T) { return n(l.volumeMm3); }},
        {"areapezzo", "Area del pezzo", "mm2", [](L l, B, C, T) { return n(l.areaMm2); }},
        {"blocco", "Grezzo", "mm",
         [](L, B b, C, T) {
             return b ? dimensioni({(*b)[0], (*b)[1], (*b)[2]}) : QString();
         }},
        delFoglio("grezzo", &Lavorazioni::CampiMezzo::grezzo, "dm3"),
        delFoglio("lavorato", &Lavorazioni::CampiMezzo::lavorato, "dm3"),
        delFoglio("calcolato", &Lavorazioni::CampiMezzo::calcolato, "dm3"),
        delFoglio("profondita", &Lavorazioni::CampiMezzo::profondita, "mm"),
        delFoglio("superficie", &Lavorazioni::CampiMezzo::superficie, "dm2"),
        delFoglio("fresato", &Lavorazioni::CampiMezzo::fresato, "%"),
        delFoglio("tornito", &Lavorazioni::CampiMezzo::tornito, "%"),
        delFoglio("rilavorare", &Lavorazioni::CampiMezzo::supRilavorare, "%"),
        {"costo", "Costo lavorazione", "€",
         [](L, B, C c, T t) { return t ? euro(campo(t, c.totale.nome)) : QString(); }},
    };
    return righe;
}

// A label for one figure, right-aligned and selectable with the mouse so that it can be copied.
QLabel* valore(QWidget* genitore, const QString& nome) {
    auto* l = new QLabel(genitore);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setMinimumWidth(90);
    return l;
}

} // namespace

// Builds the controls without reading anything: the file is first opened by leggi, which the
// caller runs before showing the window. Until then there is no quote, so the two buttons that
// store one start disabled.
frmPreventivoRapido::frmPreventivoRapido(Archivio& archivio, Messaggi& messaggi,
                                         cad::MisuratoreRapido& misuratore, SeguitoRapido seguito,
                                         QString file, QWidget* genitore)
    : QDialog(genitore, Qt::Window), m_archivio(archivio), m_messaggi(messaggi), m_misuratore(misuratore),
      m_seguito(std::move(seguito)), m_file(std::move(file)) {
    costruisci();
    aggiornaPulsanti();
}

// Creates the controls and enters every figure's label in m_valori under its object name. mostra
// looks labels up there without checking, so each name it uses must be made here.
void frmPreventivoRapido::costruisci() {
    setObjectName(QStringLiteral("frmPreventivoRapido"));
    setWindowTitle(QStringLiteral("Preventivo rapido"));
    setSizeGripEnabled(true);

    // The file and the choices of the reading.
    auto* scelte = new QGroupBox(QStringLiteral("Pezzo"), this);
    scelte->setObjectName(QStringLiteral("grpPezzo"));
    auto* modulo = new QFormLayout(scelte);
    auto* file = new QLabel(QDir::toNativeSeparators(m_file), scelte);
    file->setObjectName(QStringLiteral("lblFile"));
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    file->setWordWrap(true);
    modulo->addRow(QStringLiteral("File:"), file);

    m_apertura = new QComboBox(scelte);
    m_apertura->setObjectName(QStringLiteral("cboApertura"));
    m_apertura->addItems({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
    // The position in the list is the axis: scelta casts the index to cad::Asse and mostra uses
    // the axis as an index. The order X, Y, Z must therefore match the values of cad::Asse.
    m_apertura->setCurrentIndex(int(cad::Asse::Z));
    m_apertura->setToolTip(QStringLiteral("L'asse del file lungo cui lo stampo si apre"));
    modulo->addRow(QStringLiteral("&Direzione di apertura:"), m_apertura);

    auto* piano = new QWidget(scelte);
    auto* righePiano = new QHBoxLayout(piano);
    righePiano->setContentsMargins(0, 0, 0, 0);
    auto* automatico = new QRadioButton(QStringLiteral("alla sezione più &grande"), piano);
    automatico->setObjectName(QStringLiteral("optPianoAutomatico"));
    auto* quota = new QRadioButton(QStringLiteral("a &quota (mm)"), piano);
    quota->setObjectName(QStringLiteral("optPianoQuota"));
    m_quota = new QLineEdit(piano);
    m_quota->setObjectName(QStringLiteral("txtPiano"));
    m_quota->setAlignment(Qt::AlignRight);
    m_quota->setMaximumWidth(120);
    // Starts off because the automatic plane is preselected; the connection below then turns the
    // field on and off with its radio button.
    m_quota->setEnabled(false);
    m_piano = new QButtonGroup(this);
    // The ids matter: scelta takes 1 as a typed height and anything else as automatic.
    m_piano->addButton(automatico, 0);
    m_piano->addButton(quota, 1);
    automatico->setChecked(true);
    connect(quota, &QRadioButton::toggled, m_quota, &QWidget::setEnabled);
    righePiano->addWidget(automatico);
    righePiano->addWidget(quota);
    righePiano->addWidget(m_quota);
    righePiano->addStretch();
    modulo->addRow(QStringLiteral("Piano di divisione:"), piano);

    m_solido = new QComboBox(scelte);
    m_solido->setObjectName(QStringLiteral("cboSolido"));
    // The item's data is what scelta passes on: 0 for the largest solid, 1 and up for a solid by
    // number. The box stays disabled until a reading finds more than one solid.
    m_solido->addItem(QStringLiteral("il più grande"), 0);
    m_solido->setEnabled(false);
    modulo->addRow(QStringLiteral("&Solido:"), m_solido);

    m_nota = new QLabel(scelte);
    m_nota->setObjectName(QStringLiteral("lblNota"));
    m_nota->setWordWrap(true);
    modulo->addRow(m_nota);

    // Each half's quantities.
    auto* mezzi = new QGroupBox(QStringLiteral("Semistampi"), this);
    mezzi->setObjectName(QStringLiteral("grpSemistampi"));
    auto* griglia = new QGridLayout(mezzi);
    griglia->addWidget(new QLabel(QStringLiteral("<b>Matrice</b>"), mezzi), 0, 1, Qt::AlignRight);
    griglia->addWidget(new QLabel(QStringLiteral("<b>Punzone</b>"), mezzi), 0, 2, Qt::AlignRight);
    // Row 0 holds the two headings, so the quantities start at row 1.
    int r = 1;
    for (const RigaMezzo& riga : righeMezzo()) {
        griglia->addWidget(new QLabel(CampiFoglio::testoLetto(riga.didascalia), mezzi), r, 0);
        for (const char* mezzo : {"matrice", "punzone"}) {
            const QString nome =
                QStringLiteral("%1.%2").arg(QLatin1String(mezzo), QLatin1String(riga.chiave));
            // The same text is the label's object name and its key in m_valori.
            QLabel* l = valore(mezzi, nome);
            m_valori.insert(nome, l);
            griglia->addWidget(l, r, qstrcmp(mezzo, "matrice") == 0 ? 1 : 2);
        }
        // The units are UTF-8, because one of them is the euro sign; Latin-1, which is enough for
        // the keys, would garble it.
        griglia->addWidget(new QLabel(QString::fromUtf8(riga.unita), mezzi), r, 3);
        ++r;
    }
    griglia->setColumnStretch(0, 1);
    griglia->setHorizontalSpacing(16);

    // The summary's eleven amounts, captioned as the summary shows them.
    auto* riepilogo = new QGroupBox(QStringLiteral("Riepilogo"), this);
    riepilogo->setObjectName(QStringLiteral("grpRiepilogo"));
    auto* importi = new QGridLayout(riepilogo);
    int riga = 0;
    // These keys, "txt1" to "txt11", share m_valori with the halves' labels; those contain a dot,
    // so the two sets cannot collide.
    for (int i = 1; i <= 11; ++i) {
        const QString nome = QStringLiteral("txt%1").arg(i);
        auto* didascalia = new QLabel(frmCalcolo::didascalia(nome), riepilogo);
        QLabel* l = valore(riepilogo, nome);
        m_valori.insert(nome, l);
        if (i == 11) {
            QFont grassetto = l->font();
            grassetto.setBold(true);
            didascalia->setFont(grassetto);
            l->setFont(grassetto);
        }
        // A line takes a grid row of its own, so riga runs ahead of i. Amounts 1 to 8 fill rows 0
        // to 7, the first line is row 8, amount 9 is row 9, the second line is row 10, and amounts
        // 10 and 11 are rows 11 and 12.
        if (i == 9 || i == 10) {
            // The summary's lines: under the eight items and under their total.
            auto* linea = new QFrame(riepilogo);
            linea->setFrameShape(QFrame::HLine);
            linea->setFrameShadow(QFrame::Sunken);
            importi->addWidget(linea, riga++, 0, 1, 3);
        }
        importi->addWidget(didascalia, riga, 0);
        importi->addWidget(l, riga, 1);
        importi->addWidget(new QLabel(QStringLiteral("€"), riepilogo), riga, 2);
        ++riga;
    }
    // riga is now 13, the row past the last amount; giving it the spare height keeps the amounts
    // together at the top.
    importi->setRowStretch(riga, 1);
    importi->setColumnStretch(0, 1);

    m_motivo = new QLabel(this);
    m_motivo->setObjectName(QStringLiteral("lblMotivo"));
    m_motivo->setWordWrap(true);
    QPalette rosso = m_motivo->palette();
    rosso.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_motivo->setPalette(rosso);
    m_motivo->hide();

    auto* pulsanti = new QHBoxLayout;
    auto* regole = new QPushButton(QStringLiteral("&Regole..."), this);
    regole->setObjectName(QStringLiteral("cmdRegole"));
    auto* ricalcola = new QPushButton(QStringLiteral("Ri&calcola"), this);
    ricalcola->setObjectName(QStringLiteral("cmdRicalcola"));
    // Enter in the height field thus recalculates instead of storing a model.
    ricalcola->setDefault(true);
    m_crea = new QPushButton(QStringLiteral("Crea &modello"), this);
    m_crea->setObjectName(QStringLiteral("cmdCreaModello"));
    m_apri = new QPushButton(QStringLiteral("&Apri nei fogli"), this);
    m_apri->setObjectName(QStringLiteral("cmdApriNeiFogli"));
    m_apri->setToolTip(QStringLiteral("Crea il modello e apre le lavorazioni già compilate, da rivedere e "
                                      "confermare"));
    auto* annulla = new QPushButton(QStringLiteral("Annulla"), this);
    annulla->setObjectName(QStringLiteral("cmdAnnulla"));
    pulsanti->addWidget(regole);
    pulsanti->addWidget(ricalcola);
    pulsanti->addStretch();
    pulsanti->addWidget(m_crea);
    pulsanti->addWidget(m_apri);
    pulsanti->addWidget(annulla);
    connect(regole, &QPushButton::clicked, this, &frmPreventivoRapido::regole);
    connect(ricalcola, &QPushButton::clicked, this, &frmPreventivoRapido::ricalcola);
    connect(m_crea, &QPushButton::clicked, this, &frmPreventivoRapido::creaModello);
    connect(m_apri, &QPushButton::clicked, this, &frmPreventivoRapido::apriNeiFogli);
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(mezzi, 3);
    corpo->addWidget(riepilogo, 2);
    auto* colonna = new QVBoxLayout(this);
    colonna->addWidget(scelte);
    colonna->addLayout(corpo, 1);
    colonna->addWidget(m_motivo);
    colonna->addLayout(pulsanti);
}

// Gathers the choices for a reading. pianoMm is left unset for the automatic plane, and that is
// how the rest of the class tells the two cases apart. nullopt means the height could not be read
// and the user has already been told.
std::optional<cad::SceltaRapida> frmPreventivoRapido::scelta() {
    cad::SceltaRapida s;
    s.apertura = cad::Asse(m_apertura->currentIndex());
    s.solido = m_solido->currentData().toInt();
    if (m_piano->checkedId() == 1) {
        const auto quota = Numeri::leggi(m_quota->text());
        if (!quota) {
            // At most 40 characters of what was typed are quoted, so that a long paste does not
            // swell the message.
            m_messaggi.avvisa(m_quota->text().trimmed().isEmpty()
                                  ? QStringLiteral("Il campo «a quota (mm)» è vuoto: scrivere un numero !")
                                  : QStringLiteral("Il campo «a quota (mm)» non contiene un numero: \"%1\" !")
                                        .arg(m_quota->text().left(40)));
            m_quota->setFocus(Qt::OtherFocusReason);
            m_quota->selectAll();
            return std::nullopt;
        }
        s.pianoMm = *quota;
    }
    return s;
}

// Measures the part with the present choices and prices it. False is returned for a stopped
// reading and nothing else; AvvioRapido::apri then discards the window. A part that cannot be
// measured gives true, as the window has a reason to show and other choices can be tried.
bool frmPreventivoRapido::leggi() {
    const auto s = scelta();
    // An unusable height is not a stop: the window stays as it is and the user corrects the field.
    if (!s)
        return true;
    auto lette = m_misuratore.misura(m_file, *s);
    if (!lette) {
        // Stopped by the estimator: what was shown stays.
        if (lette.errore().isEmpty())
            return false;
        // The choices are kept after a failure too, so ricalcola does not read the file again
        // until one of them changes.
        m_letta = s;
        m_misure.reset();
        m_preventivo.reset();
        // mostra hides the reason line, so the reason has to be set after it; the other way round
        // it would vanish at once.
        mostra();
        mostraMotivo(QStringLiteral("Il pezzo non si può misurare: %1.").arg(lette.errore()));
        return true;
    }
    m_letta = s;
    m_misure = std::move(lette).valore();
    // The solids the file holds can be chosen from now on.
    if (m_misure->solidi > 1 && m_solido->count() != m_misure->solidi + 1) {
        // The choice is saved because clear() loses it. The list is rebuilt just when its length
        // does not fit the file: three solids need four entries, "il più grande" and numbers 1 to
        // 3, and a second reading of the same file leaves them alone.
        const int scelto = m_solido->currentData().toInt();
        m_solido->clear();
        m_solido->addItem(QStringLiteral("il più grande"), 0);
        for (int i = 1; i <= m_misure->solidi; ++i)
            m_solido->addItem(QStringLiteral("n. %1").arg(i), i);
        // Looked up by data, not by position, so the solid chosen before the rebuild is selected
        // again.
        m_solido->setCurrentIndex(m_solido->findData(scelto));
    }
    m_solido->setEnabled(m_misure->solidi > 1);
    // The height found is offered for the estimator to adjust; a typed one stays as typed.
    if (!s->pianoMm)
        m_quota->setText(n(m_misure->pianoMm));
    calcola();
    return true;
}

// Takes the shortest way to an up-to-date quote: a new reading if the choices differ from those
// last read, otherwise just a new pricing. Going from the automatic plane to a typed height counts
// as a change even when the figure is the one already shown, because pianoMm goes from unset to
// set.
void frmPreventivoRapido::ricalcola() {
    const auto s = scelta();
    if (!s)
        return;
    // The part is read again only when what is asked of the reading changed.
    if (!m_letta || *s != *m_letta) {
        // A stopped reading leaves m_letta unchanged, so the next press with these choices tries
        // the file again. The result can be ignored here because the window is already in use and
        // stays open.
        leggi();
        return;
    }
    // With nothing measured, after a failed reading, there is nothing to price and the reason
    // stays on show.
    if (m_misure)
        calcola();
}

// Prices the measures with the rules and rates as they are stored now. m_misure must be set: it is
// used without a check, and each caller makes sure of it first.
void frmPreventivoRapido::calcola() {
    // Cleared at the start so that every early return below leaves no quote, and with it no way to
    // store an outdated one.
    m_preventivo.reset();
    const auto regole = frmRegolePreventivoRapido::attuali(m_archivio, m_messaggi);
    const auto parametri = m_archivio.leggiParametri();
    if (!parametri)
        m_messaggi.avvisa(QStringLiteral("Impossibile leggere i parametri: %1 !").arg(parametri.errore()));
    if (!regole || !parametri) {
        mostra();
        return;
    }
    // The result is built in a local and moved to m_preventivo on success, so a half-filled quote
    // is never taken for a finished one.
    Rapido::Preventivo p;
    if (const auto fallito = Rapido::calcola(*m_misure, *regole, *parametri, p)) {
        mostra();
        mostraMotivo(Rapido::descrivi(*fallito));
        return;
    }
    m_preventivo = std::move(p);
    mostra();
}

// Clears everything, then fills in what is known. With no measures the window is blank, with
// measures alone the part's own rows and the note appear, and with a quote the remaining rows and
// the summary as well. It also hides the reason line, so mostraMotivo has to come after it.
void frmPreventivoRapido::mostra() {
    for (QLabel* l : std::as_const(m_valori))
        l->clear();
    m_motivo->hide();
    m_nota->clear();
    if (m_misure) {
        const cad::MisureRapide& m = *m_misure;
        QStringList nota;
        // The axis is the one the part was measured along, not the one now selected, which the
        // user may have changed since the reading.
        nota << QStringLiteral("Diviso a %1 mm lungo %2%3.")
                    .arg(n(m.pianoMm), m_apertura->itemText(int(m.apertura)),
                         m.pianoAutomatico ? QStringLiteral(", alla sezione più grande") : QString());
        if (m.solidi > 1) {
            const QString nome =
                m.nomeSolido.isEmpty() ? QString() : QStringLiteral(" «%1»").arg(m.nomeSolido);
            // The solid's name comes from the file and is put in last: each arg() replaces the
            // lowest marker left in the text, so a name containing "%1" would otherwise take in a
            // later value.
            nota << (m.ilPiuGrande
                         ? QStringLiteral("Il file contiene %1 solidi: misurato il più grande, il n. %2%3.")
                         : QStringLiteral("Il file contiene %1 solidi: misurato il n. %2%3."))
                        .arg(m.solidi)
                        .arg(m.solido)
                        .arg(nome);
        }
        m_nota->setText(nota.join(QLatin1Char(' ')));
        // Null without a quote, which makes the rows taken from the sheet return empty texts.
        const Testi* lavorazioni = m_preventivo ? &m_preventivo->lavorazioni : nullptr;
        for (const RigaMezzo& riga : righeMezzo()) {
            const QString chiave = QLatin1String(riga.chiave);
            m_valori.value(QStringLiteral("matrice.") + chiave)
                ->setText(riga.valore(m.matrice, m_preventivo ? &m_preventivo->bloccoMatrice : nullptr,
                                      Lavorazioni::Matrice, lavorazioni));
            m_valori.value(QStringLiteral("punzone.") + chiave)
                ->setText(riga.valore(m.punzone, m_preventivo ? &m_preventivo->bloccoPunzone : nullptr,
                                      Lavorazioni::Punzone, lavorazioni));
        }
    }
    if (m_preventivo)
        for (int i = 1; i <= 11; ++i) {
            const QString nome = QStringLiteral("txt%1").arg(i);
            m_valori.value(nome)->setText(euro(m_preventivo->riepilogo.value(nome)));
        }
    aggiornaPulsanti();
}

// Shows why there is no quote, in the red line above the buttons. To be called after mostra, which
// would hide it.
void frmPreventivoRapido::mostraMotivo(const QString& motivo) {
    m_motivo->setText(motivo);
    m_motivo->show();
    aggiornaPulsanti();
}

// Both buttons need a quote; opening the sheets also needs the caller to have supplied the
// function that does it.
void frmPreventivoRapido::aggiornaPulsanti() {
    m_crea->setEnabled(m_preventivo.has_value());
    m_apri->setEnabled(m_preventivo.has_value() && m_seguito.apriNeiFogli != nullptr);
}

// Lets the user edit the rules. They enter the pricing and not the reading, so the measures are
// reused, and if there are none the new rules simply wait for the next reading.
void frmPreventivoRapido::regole() {
    frmRegolePreventivoRapido finestra(m_archivio, m_messaggi, this);
    if (!finestra.carica())
        return;
    if (finestra.exec() == QDialog::Accepted && m_misure)
        calcola();
}

// Stores the model together with the quote shown. If that fails the window stays open with the
// quote intact, so the user can try again.
void frmPreventivoRapido::creaModello() {
    if (!m_preventivo)
        return;
    const auto codice = Rapido::registra(m_archivio, Rapido::descrizioneDi(m_file), &*m_preventivo);
    if (!codice) {
        m_messaggi.avvisa(
            QStringLiteral("Impossibile salvare il preventivo rapido: %1 !").arg(codice.errore()));
        return;
    }
    // The caller is told before the window closes, and the callback may be missing.
    if (m_seguito.creato)
        m_seguito.creato(*codice);
    accept();
}

// Creates a model and opens the sheets on it with the machining fields filled in, for the
// estimator to go over and confirm.
void frmPreventivoRapido::apriNeiFogli() {
    if (!m_preventivo || !m_seguito.apriNeiFogli)
        return;
    // Asked before anything is stored: if the sheets cannot be opened now, no model is left behind
    // in the archive.
    if (m_seguito.impedimentoFogli)
        if (const auto motivo = m_seguito.impedimentoFogli()) {
            m_messaggi.avvisa(*motivo);
            return;
        }
    // Null in place of the quote: unlike creaModello, this stores the model without the calculated
    // figures, and the machining texts go to the sheets instead.
    const auto codice = Rapido::registra(m_archivio, Rapido::descrizioneDi(m_file), nullptr);
    if (!codice) {
        m_messaggi.avvisa(QStringLiteral("Impossibile salvare il modello: %1 !").arg(codice.errore()));
        return;
    }
    // A copy, so the texts handed over do not depend on m_preventivo while the callback runs.
    const Testi lavorazioni = m_preventivo->lavorazioni;
    m_seguito.apriNeiFogli(*codice, lavorazioni);
    accept();
}

} // namespace offertix

#include "quote/frmofferta.h"

#include "core/messaggi.h"
#include "core/statopreventivo.h"
#include "quote/modulostampa.h"
#include "quote/logo.h"
#include "quote/testolungo.h"
#include "ui/aspetto.h"
#include "ui/cartelle.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <memory>

namespace offertix {

namespace {

// The system's dialogs, from the print module; the window checks it is loaded before either.
void anteprimaDiSistema(QWidget* finestra, const std::function<void(QPrinter*)>& disegna) {
    if (const auto modulo = ModuloStampa::crea())
        (*modulo)->anteprima(finestra, DocumentoOfferta::impaginazione(), disegna);
}

bool stampanteDiSistema(QWidget* finestra, QPrinter& stampante) {
    const auto modulo = ModuloStampa::crea();
    return modulo && (*modulo)->dialogo(finestra, stampante);
}

QString percorsoDiSistema(QWidget* finestra, const QString& proposto) {
    return QFileDialog::getSaveFileName(finestra, QStringLiteral("Esporta il preventivo in PDF"), proposto,
                                        QStringLiteral("Documenti PDF (*.pdf)"));
}

QPushButton* pulsante(QWidget* genitore, const QString& nome, const QString& testo) {
    auto* p = new QPushButton(testo, genitore);
    p->setObjectName(nome);
    return p;
}

} // namespace

frmOfferta::frmOfferta(Archivio& archivio, StatoPreventivo& stato, Messaggi& messaggi,
                       std::function<QString(const QString&)> didascalia, DialoghiOfferta dialoghi,
                       QWidget* principale)
    : QWidget(principale, Qt::Window), m_archivio(archivio), m_stato(stato), m_messaggi(messaggi),
      m_didascalia(std::move(didascalia)), m_dialoghi(std::move(dialoghi)) {
    if (!m_dialoghi.anteprima)
        m_dialoghi.anteprima = anteprimaDiSistema;
    if (!m_dialoghi.stampante)
        m_dialoghi.stampante = stampanteDiSistema;
    if (!m_dialoghi.percorsoPdf)
        m_dialoghi.percorsoPdf = percorsoDiSistema;
    costruisci();
}

void frmOfferta::costruisci() {
    setObjectName(QStringLiteral("frmOfferta"));
    setWindowTitle(QStringLiteral("Preventivo per il cliente"));

    m_titolo = new QLabel(this);
    m_titolo->setObjectName(QStringLiteral("lblModello"));
    m_titolo->setTextFormat(Qt::PlainText);
    // A long description wraps: the title never makes the window wider than the screen.
    m_titolo->setWordWrap(true);
    m_titolo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont grande = m_titolo->font();
    grande.setBold(true);
    grande.setPointSizeF(grande.pointSizeF() * 1.2);
    m_titolo->setFont(grande);

    m_cliente = testoLungo(this, QStringLiteral("txtCliente"), 4);
    m_riferimento = new QLineEdit(this);
    m_riferimento->setObjectName(QStringLiteral("txtRiferimento"));
    m_data = new QDateEdit(this);
    m_data->setObjectName(QStringLiteral("dtpData"));
    m_data->setCalendarPopup(true);
    QString formato = QLocale().dateFormat(QLocale::ShortFormat);
    if (!formato.contains(QLatin1String("yyyy")))
        formato.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    m_data->setDisplayFormat(formato);
    m_validita = new QSpinBox(this);
    m_validita->setObjectName(QStringLiteral("txtValidita"));
    m_validita->setRange(1, 3650);
    m_validita->setSuffix(QStringLiteral(" giorni"));
    m_validita->setMaximumWidth(160);
    m_data->setMaximumWidth(160);
    m_note = testoLungo(this, QStringLiteral("txtNote"), 5);
    m_dettagliato = new QRadioButton(QStringLiteral("Importi dettagliati"), this);
    m_dettagliato->setObjectName(QStringLiteral("optDettagliato"));
    m_totale = new QRadioButton(QStringLiteral("Solo il totale"), this);
    m_totale->setObjectName(QStringLiteral("optTotale"));
    auto* gruppo = new QButtonGroup(this);
    gruppo->addButton(m_dettagliato);
    gruppo->addButton(m_totale);
    m_dettagliato->setChecked(true);
    auto* importi = new QHBoxLayout;
    importi->addWidget(m_dettagliato);
    importi->addWidget(m_totale);
    importi->addStretch();

    auto* modulo = new QFormLayout;
    modulo->addRow(QStringLiteral("C&liente"), m_cliente);
    modulo->addRow(QStringLiteral("&Riferimento del cliente"), m_riferimento);
    modulo->addRow(QStringLiteral("Da&ta"), m_data);
    modulo->addRow(QStringLiteral("&Validità"), m_validita);
    modulo->addRow(QStringLiteral("&Note"), m_note);
    modulo->addRow(QStringLiteral("Importi"), importi);
    // Every confirmed quote of the model can be printed again, with its own amounts.
    m_revisione = new QComboBox(this);
    m_revisione->setObjectName(QStringLiteral("cboRevisione"));
    m_revisione->setToolTip(QStringLiteral("La revisione confermata del preventivo da stampare"));
    modulo->addRow(QStringLiteral("Rev&isione"), m_revisione);

    QPushButton* anteprima = pulsante(this, QStringLiteral("cmdAnteprima"), QStringLiteral("Ant&eprima"));
    QPushButton* stampa = pulsante(this, QStringLiteral("cmdStampa"), QStringLiteral("&Stampa..."));
    QPushButton* esporta = pulsante(this, QStringLiteral("cmdEsporta"), QStringLiteral("Esporta &PDF..."));
    QPushButton* annulla = pulsante(this, QStringLiteral("cmdAnnulla"), QStringLiteral("&Annulla"));
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(anteprima);
    pulsanti->addStretch();
    pulsanti->addWidget(stampa);
    pulsanti->addWidget(esporta);
    pulsanti->addWidget(annulla);

    auto* tutto = new QVBoxLayout(this);
    tutto->addWidget(m_titolo);
    tutto->addLayout(modulo, 1);
    tutto->addLayout(pulsanti);
    resize(560, sizeHint().height());
    Aspetto::centra(this, parentWidget());

    connect(anteprima, &QPushButton::clicked, this, &frmOfferta::anteprima);
    connect(stampa, &QPushButton::clicked, this, &frmOfferta::stampa);
    connect(esporta, &QPushButton::clicked, this, &frmOfferta::esporta);
    connect(annulla, &QPushButton::clicked, this, &QWidget::close);
}

bool frmOfferta::carica() {
    if (m_stato.CodiceModello == 0) {
        m_messaggi.avvisa(QStringLiteral("Seleziona un modello !"));
        return false;
    }
    const auto modello = m_archivio.trovaPerCodice(m_stato.CodiceModello);
    if (!modello) {
        m_messaggi.avvisa(QStringLiteral("Impossibile leggere il modello: %1 !").arg(modello.errore()));
        return false;
    }
    if (!modello->has_value()) {
        m_messaggi.avvisa(QStringLiteral("Seleziona un modello !"));
        return false;
    }
    const auto totali = m_archivio.caricaRiga(Foglio::Totali, m_stato.CodiceModello);
    if (!totali) {
        m_messaggi.avvisa(
            QStringLiteral("Impossibile leggere il riepilogo del modello: %1 !").arg(totali.errore()));
        return false;
    }
    if (!totali->has_value()) {
        m_messaggi.avvisa(QStringLiteral("Il preventivo di questo modello non è ancora stato confermato: "
                                         "aprire «4) Visualizza preventivo» e confermare !"));
        return false;
    }
    const auto azienda = m_archivio.leggiAzienda();
    const auto offerta = m_archivio.caricaOfferta(m_stato.CodiceModello);
    if (!azienda || !offerta) {
        m_messaggi.avvisa(QStringLiteral("Impossibile leggere il preventivo del modello: %1 !")
                              .arg(azienda ? offerta.errore() : azienda.errore()));
        return false;
    }
    // A file that could not take the tables of revisions (read-only) still prints its summary.
    const auto revisioni = m_archivio.revisioni(m_stato.CodiceModello);
    m_modello = **modello;
    m_riepilogo = **totali;
    m_revisioni = revisioni ? *revisioni : QList<Revisione>();
    m_revisione->clear();
    // The summary as stored comes first when no revision holds it (confirmed where revisions
    // were not kept): it is what the customer was last told.
    if (m_revisioni.isEmpty() || m_revisioni.last().importi != m_riepilogo)
        m_revisione->addItem(QStringLiteral("Riepilogo attuale, senza revisione"), 0);
    for (auto it = m_revisioni.crbegin(); it != m_revisioni.crend(); ++it) {
        const QDateTime quando = QDateTime::fromString(it->data, Qt::ISODate);
        m_revisione->addItem(QStringLiteral("Rev. %1 del %2")
                                 .arg(it->numero)
                                 .arg(quando.isValid()
                                          ? QLocale().toString(quando, QStringLiteral("dd/MM/yyyy HH:mm"))
                                          : it->data),
                             it->numero);
    }
    m_revisione->setCurrentIndex(0);
    m_revisione->setEnabled(m_revisione->count() > 1);
    m_azienda = azienda->value_or(RigaAzienda{});

    RigaOfferta o;
    if (offerta->has_value()) {
        o = **offerta;
    } else {
        o.validita = m_azienda.validita;
    }
    // A quote is dated the day it is printed unless the user says otherwise.
    m_data->setDate(offerta->has_value() && o.data.isValid() ? o.data : QDate::currentDate());
    m_titolo->setText(QStringLiteral("Modello %1 – %2").arg(m_modello.codice).arg(m_modello.descr));
    m_cliente->setPlainText(o.cliente);
    m_riferimento->setText(o.riferimento);
    m_validita->setValue(o.validita);
    m_note->setPlainText(o.note);
    (o.dettagliato ? m_dettagliato : m_totale)->setChecked(true);
    return true;
}

ContenutoOfferta frmOfferta::contenuto() const {
    RigaOfferta o;
    o.codice = m_modello.codice;
    o.cliente = m_cliente->toPlainText();
    o.riferimento = m_riferimento->text();
    o.data = m_data->date();
    o.validita = m_validita->value();
    o.note = m_note->toPlainText();
    o.dettagliato = m_dettagliato->isChecked();
    const int revisione = m_revisione->currentData().toInt();
    Riga totali = m_riepilogo;
    for (const Revisione& r : m_revisioni)
        if (r.numero == revisione)
            totali = r.importi;
    return ContenutoOfferta{m_azienda, o, m_modello.descr, totali, m_didascalia, revisione};
}

bool frmOfferta::scegliRevisione(int numero) {
    const int indice = m_revisione->findData(numero);
    if (indice < 0 || numero <= 0)
        return false;
    m_revisione->setCurrentIndex(indice);
    return true;
}

const ModuloStampa* frmOfferta::moduloStampa(const QString& cosa) {
    const auto modulo = ModuloStampa::crea();
    if (!modulo) {
        m_messaggi.avvisa(QStringLiteral("Impossibile %1: %2 !").arg(cosa, modulo.errore()));
        return nullptr;
    }
    return *modulo;
}

std::optional<ContenutoOfferta> frmOfferta::preparaDocumento() {
    // The shop's details may have changed since the window opened.
    const auto azienda = m_archivio.leggiAzienda();
    if (!azienda) {
        m_messaggi.avvisa(QStringLiteral("Impossibile leggere i dati aziendali: %1 !").arg(azienda.errore()));
        return std::nullopt;
    }
    // An SVG logo the print module cannot draw here stops the document before anything is
    // stored: a quote without its logo is not sent by mistake.
    if (const Logo logo(azienda->value_or(RigaAzienda{}).logo); !logo.motivo().isEmpty()) {
        m_messaggi.avvisa(QStringLiteral("Impossibile disegnare il logo dell'azienda: %1 !").arg(logo.motivo()));
        return std::nullopt;
    }
    m_azienda = azienda->value_or(RigaAzienda{});
    ContenutoOfferta c = contenuto();
    const auto salvato = m_archivio.salvaOfferta(c.offerta);
    if (!salvato) {
        m_messaggi.avvisa(
            QStringLiteral("Impossibile salvare il preventivo del modello: %1 !").arg(salvato.errore()));
        return std::nullopt;
    }
    return c;
}

void frmOfferta::anteprima() {
    const ModuloStampa* modulo = moduloStampa(QStringLiteral("aprire l'anteprima del preventivo"));
    if (!modulo)
        return;
    const auto c = preparaDocumento();
    if (!c)
        return;
    const DocumentoOfferta documento(*c);
    m_dialoghi.anteprima(this, [this, modulo, &documento](QPrinter* stampante) {
        if (const auto pagine = documento.disegna(*modulo->dispositivo(stampante)); !pagine)
            m_messaggi.avvisa(QStringLiteral("Impossibile preparare l'anteprima: %1 !").arg(pagine.errore()));
    });
}

void frmOfferta::stampa() {
    const ModuloStampa* modulo = moduloStampa(QStringLiteral("stampare il preventivo"));
    if (!modulo)
        return;
    const auto c = preparaDocumento();
    if (!c)
        return;
    const auto elimina = [modulo](QPrinter* p) { modulo->elimina(p); };
    const std::unique_ptr<QPrinter, decltype(elimina)> stampante(
        modulo->stampante(DocumentoOfferta::impaginazione(),
                          DocumentoOfferta::nomeFile(m_modello.codice, m_modello.descr)),
        elimina);
    if (!m_dialoghi.stampante(this, *stampante))
        return;
    if (const auto pagine = DocumentoOfferta(*c).disegna(*modulo->dispositivo(stampante.get()));
        !pagine) {
        m_messaggi.avvisa(QStringLiteral("Impossibile stampare il preventivo: %1 !").arg(pagine.errore()));
        return;
    }
    close();
}

void frmOfferta::esporta() {
    const auto c = preparaDocumento();
    if (!c)
        return;
    const QString proposto =
        QDir(Cartelle::documenti()).filePath(DocumentoOfferta::nomeFile(m_modello.codice, m_modello.descr));
    QString percorso = m_dialoghi.percorsoPdf(this, proposto);
    if (percorso.isEmpty())
        return;
    if (!percorso.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        percorso += QLatin1String(".pdf");
    if (const auto pagine = DocumentoOfferta(*c).esportaPdf(percorso); !pagine) {
        m_messaggi.avvisa(QStringLiteral("Impossibile esportare il preventivo in %1: %2 !")
                              .arg(QDir::toNativeSeparators(percorso), pagine.errore()));
        return;
    }
    close();
}

} // namespace offertix

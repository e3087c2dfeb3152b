#include "ui/finestrafoglio.h"

#include "core/messaggi.h"
#include "core/statopreventivo.h"
#include "store/archivio.h"
#include "ui/aspetto.h"
#include "ui/azzeracampivuoti.h"
#include "ui/campi.h"
#include "ui/frmdettagliocalcolo.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QPushButton>

namespace offertix {

FinestraFoglio::FinestraFoglio(const Descrizione& descrizione, Archivio& archivio, StatoPreventivo& stato,
                               Messaggi& messaggi, QWidget* principale, QWidget* genitore)
    : QDialog(genitore), m_archivio(archivio), m_stato(stato), m_messaggi(messaggi),
      m_descrizione(descrizione), m_principale(principale) {}

FinestraFoglio::~FinestraFoglio() = default;

FinestraFoglio::Pulsanti FinestraFoglio::pulsantiCalcolatore(const PostiPulsanti& posti,
                                                             const std::function<void()>& apriParametri,
                                                             const std::function<void()>& ricalcola) {
    const auto crea = [this](const char* nome, const char* testo, const QRect& r) {
        return Aspetto::pulsante(this, QString::fromLatin1(nome), QString::fromUtf8(testo), r.x(), r.y(),
                                 r.width(), r.height());
    };
    Pulsanti p{crea("cmdCalcola", posti.testoCalcola, posti.calcola),
               crea("cmdParametri", "&Parametri", posti.parametri), pulsanteConferma(posti.conferma),
               crea("Command9", "&Annulla", posti.annulla)};
    p.calcola->setDefault(true);
    connect(p.calcola, &QPushButton::clicked, this, ricalcola);
    connect(p.parametri, &QPushButton::clicked, this, [apriParametri, ricalcola] {
        apriParametri();
        ricalcola();
    });
    connect(p.annulla, &QPushButton::clicked, this, &QWidget::close);
    return p;
}

QPushButton* FinestraFoglio::pulsanteConferma(const QRect& posto) {
    QPushButton* p = Aspetto::pulsante(this, QStringLiteral("Command8"), QStringLiteral("&Conferma"),
                                       posto.x(), posto.y(), posto.width(), posto.height());
    connect(p, &QPushButton::clicked, this, &FinestraFoglio::conferma);
    return p;
}

void FinestraFoglio::completa() {
    Aspetto::adattaDidascalie(this);
    Aspetto::centra(this, m_principale);
}

void FinestraFoglio::offriDettaglio(const CalcolatoreTracciato& calcolatore, const QString& ricalcola,
                                    bool conParametri) {
    m_tracciato = calcolatore;
    m_ricalcola = ricalcola;
    m_tracciaParametri = conParametri;
    for (QLineEdit* campo : findChildren<QLineEdit*>())
        campo->installEventFilter(this);
}

bool FinestraFoglio::eventFilter(QObject* oggetto, QEvent* evento) {
    auto* campo = qobject_cast<QLineEdit*>(oggetto);
    if (!campo || evento->type() != QEvent::ContextMenu || !m_tracciato)
        return QDialog::eventFilter(oggetto, evento);

    // The trace is taken now, over what the fields hold; the rates are read quietly, and a field
    // the calculation does not write keeps its usual menu.
    std::optional<RigaParametri> parametri;
    if (m_tracciaParametri) {
        auto letti = m_archivio.leggiParametri();
        if (!letti)
            return QDialog::eventFilter(oggetto, evento);
        parametri = std::move(letti).valore();
    }
    Traccia traccia;
    traccia.nomeCampo = [this](const QString& nome) { return nomeCampo(nome); };
    Testi testi = Campi::leggi(this);
    m_tracciato(testi, parametri, &traccia);
    const QString nome = campo->objectName();
    const int passo = traccia.passoDi(nome);
    if (passo < 0)
        return QDialog::eventFilter(oggetto, evento);

    QMenu* menu = campo->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    QAction* dettaglio = menu->addAction(QStringLiteral("Dettaglio calcolo"));
    dettaglio->setObjectName(QStringLiteral("azioneDettaglioCalcolo"));
    const QString ricalcolato = testi.value(nome);
    connect(dettaglio, &QAction::triggered, this,
            [this, traccia, nome, ricalcolato, campo = QPointer<QLineEdit>(campo)] {
                auto* finestra = new frmDettaglioCalcolo(traccia, nome, this);
                // The tree explains the fields as they stand; what the field shows may predate them.
                if (campo && campo->text() != ricalcolato)
                    finestra->avverti(
                        m_ricalcola.isEmpty()
                            ? QStringLiteral("Il campo mostra %1, com'era memorizzato: ricalcolato dai "
                                             "valori della revisione dà %2.")
                                  .arg(campo->text(), ricalcolato)
                            : QStringLiteral("Il campo mostra %1, calcolato prima delle ultime modifiche: "
                                             "premere «%2» per aggiornarlo.")
                                  .arg(campo->text(), m_ricalcola));
                finestra->show();
            });
    menu->popup(static_cast<QContextMenuEvent*>(evento)->globalPos());
    return true;
}

std::optional<Riga> FinestraFoglio::leggiRiga() {
    if (!m_descrizione.foglio)
        return std::nullopt;
    const auto trovata = m_riga.carica(*m_descrizione.foglio, m_stato.CodiceModello);
    if (!trovata) {
        m_messaggi.avvisa(QStringLiteral("Impossibile leggere %1: %2 !")
                              .arg(QString::fromUtf8(m_descrizione.letto), trovata.errore()));
        return std::nullopt;
    }
    return trovata.valore();
}

std::optional<std::optional<RigaParametri>> FinestraFoglio::leggiParametri() {
    auto parametri = m_archivio.leggiParametri();
    if (!parametri) {
        m_messaggi.avvisa(QStringLiteral("Impossibile leggere i parametri: %1 !").arg(parametri.errore()));
        return std::nullopt;
    }
    return std::move(parametri).valore();
}

bool FinestraFoglio::calcolaCampi(const Calcolatore& calcolatore) {
    const auto parametri = leggiParametri();
    if (!parametri)
        return false;
    Testi testi = Campi::leggi(this);
    const auto guasto = calcolatore(testi, *parametri);
    // What was computed before a failure stays on show.
    Campi::scrivi(this, testi);
    if (guasto) {
        segnala(*guasto);
        return false;
    }
    return true;
}

void FinestraFoglio::segnala(const Guasto& guasto) {
    Campi::segnala(m_messaggi, this, guasto, [this](const QString& campo) { return nomeCampo(campo); });
}

QString FinestraFoglio::nomeCampo(const QString& campo) const {
    return campo;
}

QString FinestraFoglio::salvato() const {
    return QString::fromUtf8(m_descrizione.salvato);
}

Esito<bool> FinestraFoglio::salva(const Riga& riga) {
    // The model current at the moment of the click; code 0 or less stores nothing.
    if (m_stato.CodiceModello <= 0 || !m_descrizione.foglio)
        return true;
    return m_riga.salva(*m_descrizione.foglio, m_stato.CodiceModello, riga);
}

void FinestraFoglio::conferma() {
    if (m_azzera)
        AzzeraCampiVuoti(this);
    // Everything to store and to publish is worked out before anything is stored, so that a
    // failure leaves the file and the quote as they were.
    const auto daSalvare = prepara();
    if (!daSalvare)
        return;
    // The store goes through the row as loaded: a model another program deleted, or a row it
    // changed that the user chose not to overwrite, stores nothing and keeps the sheet open.
    const auto salvata = salva(daSalvare->riga);
    if (!salvata) {
        m_messaggi.avvisa(QStringLiteral("Impossibile salvare %1: %2 !").arg(salvato(), salvata.errore()));
        return;
    }
    if (!*salvata)
        return;
    if (daSalvare->pubblica)
        daSalvare->pubblica();
    chiudiConfermato();
}

void FinestraFoglio::keyPressEvent(QKeyEvent* evento) {
    switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The focused button is the one the user means; from a field, the default one.
        QPushButton* pulsante = qobject_cast<QPushButton*>(focusWidget());
        if (!pulsante || !pulsante->isEnabled()) {
            pulsante = nullptr;
            for (QPushButton* p : findChildren<QPushButton*>())
                if (p->isDefault() && p->isEnabled() && p->window() == this)
                    pulsante = p;
        }
        if (pulsante)
            pulsante->click();
        evento->accept();
        return;
    }
    case Qt::Key_Escape:
        // Closing would throw away what was typed.
        evento->accept();
        return;
    default:
        QDialog::keyPressEvent(evento);
    }
}

void FinestraFoglio::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // The field the sheet opens on is typed over, as a field reached with Tab is: "60" typed
    // on its "0" gives 60, not "060". The focus arrives once the window is active, after this.
    if (evento->spontaneous())
        return;
    auto seleziona = [](QWidget* fuoco) {
        if (auto* campo = qobject_cast<QLineEdit*>(fuoco); campo && !campo->isReadOnly())
            campo->selectAll();
    };
    if (QWidget* fuoco = focusWidget(); fuoco && isActiveWindow()) {
        seleziona(fuoco);
        return;
    }
    auto* primo = new QObject(this);
    connect(qApp, &QApplication::focusChanged, primo, [this, primo, seleziona](QWidget*, QWidget* ora) {
        if (!ora || ora->window() != this)
            return;
        seleziona(ora);
        primo->deleteLater();
    });
}

void FinestraFoglio::closeEvent(QCloseEvent* evento) {
    QDialog::closeEvent(evento);
    if (!evento->isAccepted() || !m_ripristina || !m_principale)
        return;
    // Back to the normal state whatever it was: not minimised, not maximised.
    if (m_principale->isVisible())
        m_principale->showNormal();
    else
        m_principale->setWindowState(m_principale->windowState() &
                                     ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

} // namespace offertix

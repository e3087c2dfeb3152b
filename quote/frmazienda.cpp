#include "quote/frmazienda.h"

#include "quote/logo.h"
#include "store/archivio.h"
#include "core/messaggi.h"
#include "quote/testolungo.h"
#include "ui/aspetto.h"
#include "ui/cartelle.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace offertix {

namespace {

QString scegliConDialogo(QWidget* finestra) {
    return QFileDialog::getOpenFileName(finestra, QStringLiteral("Scegli il logo"), Cartelle::immagini(),
                                        QStringLiteral("Immagini (*.png *.jpg *.jpeg *.svg)"));
}

QLineEdit* testo(QWidget* genitore, const QString& nome) {
    auto* t = new QLineEdit(genitore);
    t->setObjectName(nome);
    return t;
}

} // namespace

frmAzienda::frmAzienda(Archivio& archivio, Messaggi& messaggi, SceltaFile sceltaLogo, QWidget* principale)
    : QWidget(principale, Qt::Window), m_archivio(archivio), m_messaggi(messaggi),
      m_sceltaLogo(sceltaLogo ? std::move(sceltaLogo) : SceltaFile(scegliConDialogo)) {
    costruisci();
}

void frmAzienda::costruisci() {
    setObjectName(QStringLiteral("frmAzienda"));
    setWindowTitle(QStringLiteral("Dati aziendali"));

    m_nome = testo(this, QStringLiteral("txtNome"));
    m_indirizzo = testoLungo(this, QStringLiteral("txtIndirizzo"), 3);
    m_partitaIva = testo(this, QStringLiteral("txtPartitaIva"));
    m_telefono = testo(this, QStringLiteral("txtTelefono"));
    m_email = testo(this, QStringLiteral("txtEmail"));

    m_anteprima = new QLabel(this);
    m_anteprima->setObjectName(QStringLiteral("lblLogo"));
    m_anteprima->setFixedSize(240, 100);
    m_anteprima->setAlignment(Qt::AlignCenter);
    m_anteprima->setFrameShape(QFrame::StyledPanel);
    auto* scegli = new QPushButton(QStringLiteral("Scegli &logo..."), this);
    scegli->setObjectName(QStringLiteral("cmdScegliLogo"));
    m_rimuovi = new QPushButton(QStringLiteral("Rim&uovi logo"), this);
    m_rimuovi->setObjectName(QStringLiteral("cmdRimuoviLogo"));
    auto* pulsantiLogo = new QVBoxLayout;
    pulsantiLogo->addWidget(scegli);
    pulsantiLogo->addWidget(m_rimuovi);
    pulsantiLogo->addStretch();
    auto* riquadroLogo = new QHBoxLayout;
    riquadroLogo->addWidget(m_anteprima);
    riquadroLogo->addLayout(pulsantiLogo);
    riquadroLogo->addStretch();

    m_condizioni = testoLungo(this, QStringLiteral("txtCondizioni"), 4);
    m_validita = new QSpinBox(this);
    m_validita->setObjectName(QStringLiteral("txtValidita"));
    m_validita->setRange(1, 3650);
    m_validita->setValue(30);
    m_validita->setMaximumWidth(120);

    auto* modulo = new QFormLayout;
    modulo->addRow(QStringLiteral("&Ragione sociale"), m_nome);
    modulo->addRow(QStringLiteral("&Indirizzo"), m_indirizzo);
    modulo->addRow(QStringLiteral("&Partita IVA"), m_partitaIva);
    modulo->addRow(QStringLiteral("&Telefono"), m_telefono);
    modulo->addRow(QStringLiteral("E-&mail"), m_email);
    modulo->addRow(QStringLiteral("Logo"), riquadroLogo);
    modulo->addRow(QStringLiteral("C&ondizioni"), m_condizioni);
    modulo->addRow(QStringLiteral("&Validità dell'offerta (giorni)"), m_validita);
    // A caption is laid out as wide as its letters' advances and its text is clipped there; a
    // last letter whose drawing runs past its advance ("Telefono"'s "o") needs a little room.
    for (int riga = 0; riga < modulo->rowCount(); ++riga)
        if (QLayoutItem* voce = modulo->itemAt(riga, QFormLayout::LabelRole))
            if (auto* didascalia = qobject_cast<QLabel*>(voce->widget()))
                didascalia->setMinimumWidth(didascalia->sizeHint().width() +
                                             didascalia->fontMetrics().horizontalAdvance(QLatin1Char(' ')));

    auto* conferma = new QPushButton(QStringLiteral("&Conferma"), this);
    conferma->setObjectName(QStringLiteral("cmdConferma"));
    conferma->setDefault(true);
    auto* annulla = new QPushButton(QStringLiteral("&Annulla"), this);
    annulla->setObjectName(QStringLiteral("cmdAnnulla"));
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(conferma);
    pulsanti->addWidget(annulla);

    auto* tutto = new QVBoxLayout(this);
    tutto->addLayout(modulo);
    tutto->addLayout(pulsanti);
    resize(560, sizeHint().height());
    Aspetto::centra(this, parentWidget());

    connect(scegli, &QPushButton::clicked, this, &frmAzienda::scegliLogo);
    connect(m_rimuovi, &QPushButton::clicked, this, &frmAzienda::rimuoviLogo);
    connect(conferma, &QPushButton::clicked, this, &frmAzienda::conferma);
    connect(annulla, &QPushButton::clicked, this, &QWidget::close);
    mostraLogo();
}

bool frmAzienda::carica() {
    const auto riga = m_archivio.leggiAzienda();
    if (!riga) {
        m_messaggi.avvisa(QStringLiteral("Impossibile leggere i dati aziendali: %1 !").arg(riga.errore()));
        return false;
    }
    const RigaAzienda a = riga->value_or(RigaAzienda{});
    m_nome->setText(a.nome);
    m_indirizzo->setPlainText(a.indirizzo);
    m_partitaIva->setText(a.partitaIva);
    m_telefono->setText(a.telefono);
    // A text longer than its field shows its beginning, not its end.
    for (QLineEdit* campo : {m_nome, m_partitaIva, m_telefono})
        campo->setCursorPosition(0);
    m_email->setText(a.email);
    m_email->setCursorPosition(0);
    m_logo = a.logo;
    m_condizioni->setPlainText(a.condizioni);
    m_validita->setValue(a.validita);
    mostraLogo();
    return true;
}

void frmAzienda::scegliLogo() {
    const QString percorso = m_sceltaLogo(this);
    if (percorso.isEmpty())
        return;
    const auto dati = Logo::leggiFile(percorso);
    if (!dati) {
        m_messaggi.avvisa(QStringLiteral("Impossibile usare il logo: %1 !").arg(dati.errore()));
        return;
    }
    m_logo = *dati;
    mostraLogo();
}

void frmAzienda::rimuoviLogo() {
    m_logo.clear();
    mostraLogo();
}

void frmAzienda::mostraLogo() {
    const Logo logo(m_logo);
    if (logo.vuoto()) {
        m_anteprima->setPixmap(QPixmap());
        m_anteprima->setText(QStringLiteral("Nessun logo"));
    } else {
        m_anteprima->setPixmap(logo.anteprima(m_anteprima->size() - QSize(8, 8)));
    }
    m_rimuovi->setEnabled(!logo.vuoto());
}

void frmAzienda::conferma() {
    RigaAzienda a;
    a.nome = m_nome->text().trimmed();
    a.indirizzo = m_indirizzo->toPlainText().trimmed();
    a.partitaIva = m_partitaIva->text().trimmed();
    a.telefono = m_telefono->text().trimmed();
    a.email = m_email->text().trimmed();
    a.logo = m_logo;
    a.condizioni = m_condizioni->toPlainText().trimmed();
    a.validita = m_validita->value();
    const auto salvato = m_archivio.salvaAzienda(a);
    if (!salvato) {
        m_messaggi.avvisa(QStringLiteral("Impossibile salvare i dati aziendali: %1 !").arg(salvato.errore()));
        return;
    }
    close();
}

} // namespace offertix

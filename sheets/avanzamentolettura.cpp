#include "sheets/avanzamentolettura.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace offertix {

AvanzamentoLettura::AvanzamentoLettura(QWidget* genitore) : m_finestra(std::make_unique<QDialog>(genitore)) {
    QDialog* f = m_finestra.get();
    f->setObjectName(QStringLiteral("dlgLetturaParte"));
    f->setWindowTitle(QStringLiteral("Lettura del file"));
    f->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* colonna = new QVBoxLayout(f);
    m_testo = new QLabel(f);
    m_testo->setObjectName(QStringLiteral("lblLetturaParte"));
    m_testo->setMinimumWidth(360);
    colonna->addWidget(m_testo);
    auto* barra = new QProgressBar(f);
    barra->setObjectName(QStringLiteral("barLetturaParte"));
    barra->setRange(0, 0); // how far Open CASCADE has got cannot be told: a busy bar
    barra->setTextVisible(false);
    colonna->addWidget(barra);
    auto* pulsanti = new QDialogButtonBox(f);
    QPushButton* annulla = pulsanti->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    annulla->setObjectName(QStringLiteral("cmdAnnulla"));
    annulla->setDefault(true);
    colonna->addWidget(pulsanti);
    // Escape, the button and the window's close all reject.
    QObject::connect(f, &QDialog::rejected, f, [this] {
        if (m_annulla)
            m_annulla();
    });
    QObject::connect(pulsanti, &QDialogButtonBox::rejected, f, &QDialog::reject);
    // The platform window exists from now on, so that the wait can let its input through.
    f->winId();
    m_mostra.setSingleShot(true);
    QObject::connect(&m_mostra, &QTimer::timeout, f, [this] {
        aggiorna();
        m_finestra->show();
        m_finestra->raise();
        m_finestra->activateWindow();
        m_secondi.start(1000);
    });
    QObject::connect(&m_secondi, &QTimer::timeout, f, [this] { aggiorna(); });
}

AvanzamentoLettura::~AvanzamentoLettura() = default;

void AvanzamentoLettura::inizia(const QString& file, std::function<void()> annulla) {
    m_nome = QFileInfo(file).fileName();
    m_annulla = std::move(annulla);
    m_durata.start();
    m_mostra.start(ritardoMs);
}

void AvanzamentoLettura::finisce() {
    m_annulla = nullptr;
    m_mostra.stop();
    m_secondi.stop();
    m_finestra->hide();
}

QList<QObject*> AvanzamentoLettura::ammessi() const {
    return {m_finestra.get(), m_finestra->windowHandle()};
}

void AvanzamentoLettura::aggiorna() {
    m_testo->setText(QStringLiteral("Lettura di %1 in corso (%2 s)...\n"
                                    "«Annulla» la interrompe senza cambiare nulla.")
                         .arg(m_nome)
                         .arg(m_durata.elapsed() / 1000));
}

} // namespace offertix

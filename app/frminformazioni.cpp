#include "app/frminformazioni.h"

#include "app/icona.h"
#include "app/rigacomando.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace offertix {

frmInformazioni::frmInformazioni(const QString& archivio, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmInformazioni"));
    setWindowTitle(QStringLiteral("Informazioni su Offertix"));

    auto* immagine = new QLabel(this);
    immagine->setObjectName(QStringLiteral("lblIcona"));
    immagine->setPixmap(Icona::programma().pixmap(64, 64));
    immagine->setAlignment(Qt::AlignTop);

    auto* nome = new QLabel(RigaComando::versione(), this);
    nome->setObjectName(QStringLiteral("lblVersione"));
    QFont grande = nome->font();
    grande.setPointSizeF(grande.pointSizeF() * 1.5);
    grande.setBold(true);
    nome->setFont(grande);

    auto* descrizione =
        new QLabel(QStringLiteral("Preventivi di stampi a iniezione: matrice, punzone, lavorazioni, "
                                  "materiali e costi aggiuntivi."),
                   this);
    descrizione->setWordWrap(true);

    auto* sede = new QLabel(QStringLiteral("Database: %1").arg(archivio), this);
    sede->setObjectName(QStringLiteral("lblArchivio"));
    sede->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sede->setWordWrap(true);

    auto* licenza = new QLabel(QStringLiteral("Licenza: GNU General Public License, versione 3 o "
                                              "successiva (GPL-3.0-or-later).\nIl programma è fornito "
                                              "senza alcuna garanzia."),
                               this);
    licenza->setObjectName(QStringLiteral("lblLicenza"));
    licenza->setWordWrap(true);

    auto* pulsanti = new QDialogButtonBox(this);
    QPushButton* chiudi = pulsanti->addButton(QStringLiteral("Chiudi"), QDialogButtonBox::AcceptRole);
    chiudi->setObjectName(QStringLiteral("cmdChiudi"));
    chiudi->setDefault(true);
    connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* testi = new QVBoxLayout;
    testi->addWidget(nome);
    testi->addWidget(descrizione);
    testi->addSpacing(8);
    testi->addWidget(sede);
    testi->addWidget(licenza);
    auto* riga = new QHBoxLayout;
    riga->addWidget(immagine);
    riga->addSpacing(12);
    riga->addLayout(testi, 1);
    auto* tutto = new QVBoxLayout(this);
    tutto->addLayout(riga);
    tutto->addWidget(pulsanti);
    setMinimumWidth(460);
}

} // namespace offertix

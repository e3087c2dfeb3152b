#include "app/attesaconversione.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace offertix {

AttesaConversione::AttesaConversione(qint64 ritardoMs) : m_ritardo(ritardoMs) {}

AttesaConversione::~AttesaConversione() = default;

bool AttesaConversione::continua(qint64 trascorsi) {
    if (trascorsi < 0) { // the conversion is over: its message comes alone
        m_finestra.reset();
        return true;
    }
    if (!m_finestra) {
        if (trascorsi < m_ritardo)
            return true;
        // The importer tells nothing of how far it is: a bar that only says it is at work.
        m_finestra = std::make_unique<QProgressDialog>(
            QStringLiteral("Conversione del database di Microsoft Access in corso…"),
            QStringLiteral("Annulla"), 0, 0);
        m_finestra->setObjectName(QStringLiteral("frmConversione"));
        m_finestra->setWindowTitle(QStringLiteral("Offertix"));
        m_finestra->setWindowModality(Qt::ApplicationModal);
        m_finestra->setAutoClose(false);
        m_finestra->setAutoReset(false);
        m_finestra->setMinimumDuration(0);
        m_finestra->show();
    }
    QCoreApplication::processEvents();
    return !m_finestra->wasCanceled();
}

} // namespace offertix

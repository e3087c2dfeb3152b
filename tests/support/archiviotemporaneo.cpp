#include "tests/support/archiviotemporaneo.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace offertix {

ArchivioTemporaneo::ArchivioTemporaneo(int attesaMs) : m_attesaMs(attesaMs) {
    riapri();
}

ArchivioTemporaneo::~ArchivioTemporaneo() = default;

QString ArchivioTemporaneo::percorso() const {
    return m_cartella.filePath(QStringLiteral("Offertix.mdb"));
}

void ArchivioTemporaneo::riapri() {
    m_archivio.reset();
    auto aperto = Archivio::apri(percorso(), m_attesaMs);
    if (!aperto)
        qFatal("archivio temporaneo: %s", qPrintable(aperto.errore()));
    m_archivio = std::move(aperto).valore();
}

QVariantList ArchivioTemporaneo::sql(const QString& istruzione, const QVariantList& valori) const {
    QVariantList risultato;
    const QString nome = QStringLiteral("verifica");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(percorso());
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            qFatal("verifica: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        q.prepare(istruzione);
        for (const QVariant& v : valori)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("verifica: %s: %s", qPrintable(istruzione), qPrintable(q.lastError().text()));
        while (q.next())
            risultato << q.value(0);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return risultato;
}

int ArchivioTemporaneo::righe(const QString& tabella) const {
    return sql(QStringLiteral("SELECT COUNT(*) FROM ") + tabella).value(0).toInt();
}

} // namespace offertix

#include "tests/support/archiviotemporaneo.h"

#include "store/archiviointerno.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace offertix {

namespace {

QAtomicInt schemi;

// A statement on the server's test database, outside any test's schema.
void sulServer(const QString& istruzione) {
    const QString nome = QStringLiteral("prova-amministra");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
        db.setConnectOptions(qEnvironmentVariable("OFFERTIX_PROVA_PG"));
        if (!db.open())
            qFatal("server di prova: %s", qPrintable(db.lastError().text()));
        {
            QSqlQuery q(db);
            if (!q.exec(istruzione))
                qFatal("server di prova: %s: %s", qPrintable(istruzione), qPrintable(q.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}

} // namespace

bool ArchivioTemporaneo::suServer() {
    return qEnvironmentVariable("OFFERTIX_PROVA_ARCHIVIO") == QLatin1String("server");
}

bool ArchivioTemporaneo::serverObbligatorio() {
    return qEnvironmentVariableIntValue("OFFERTIX_SERVER_RICHIESTO") == 1;
}

QString ArchivioTemporaneo::senzaServer() {
    if (!suServer())
        return {};
    if (qEnvironmentVariableIsEmpty("OFFERTIX_PROVA_PG"))
        return QStringLiteral("OFFERTIX_PROVA_PG non è impostata: nessun server di prova (eseguire il test "
                              "attraverso scripts/postgres-prova.sh, come fa scripts/offertix.sh test)");
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return QStringLiteral("manca il driver PostgreSQL di Qt (libqt6sql6-psql)");
    return {};
}

ArchivioTemporaneo::ArchivioTemporaneo(int attesaMs) : m_attesaMs(attesaMs) {
    if (suServer()) {
        if (const QString m = senzaServer(); !m.isEmpty())
            qFatal("%s", qPrintable(m));
        m_schema = QStringLiteral("prova_%1_%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(schemi.fetchAndAddRelaxed(1));
        sulServer(QStringLiteral("CREATE SCHEMA %1").arg(m_schema));
    }
    riapri();
}

ArchivioTemporaneo::~ArchivioTemporaneo() {
    m_archivio.reset();
    if (!m_schema.isEmpty())
        sulServer(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
}

QString ArchivioTemporaneo::percorso() const {
    if (!m_schema.isEmpty())
        return qEnvironmentVariable("OFFERTIX_PROVA_PG") +
               QStringLiteral(" options='-c search_path=%1'").arg(m_schema);
    return m_cartella.filePath(QStringLiteral("Offertix.mdb"));
}

void ArchivioTemporaneo::riapri() {
    m_archivio.reset();
    auto aperto = m_schema.isEmpty() ? Archivio::apri(percorso(), m_attesaMs)
                                     : Archivio::apriServer(percorso(), QStringLiteral("prova@server"));
    if (!aperto)
        qFatal("archivio temporaneo: %s", qPrintable(aperto.errore()));
    m_archivio = std::move(aperto).valore();
}

QVariantList ArchivioTemporaneo::sql(const QString& istruzione, const QVariantList& valori) const {
    QVariantList risultato;
    const QString nome = QStringLiteral("verifica");
    {
        QSqlDatabase db;
        if (m_schema.isEmpty()) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
            db.setDatabaseName(percorso());
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
            db.setConnectOptions(percorso());
        }
        if (!db.open())
            qFatal("verifica: %s", qPrintable(db.lastError().text()));
        {
            QSqlQuery q(db);
            // The server prepares only queries and data changes: a statement with no values
            // (a DROP TABLE of a test) goes as it is.
            const bool diretta = !m_schema.isEmpty() && valori.isEmpty();
            if (!diretta)
                q.prepare(m_schema.isEmpty() ? istruzione : perServer(istruzione));
            for (const QVariant& v : valori)
                q.addBindValue(v);
            if (!(diretta ? q.exec(perServer(istruzione)) : q.exec()))
                qFatal("verifica: %s: %s", qPrintable(istruzione), qPrintable(q.lastError().text()));
            while (q.next())
                risultato << q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return risultato;
}

int ArchivioTemporaneo::righe(const QString& tabella) const {
    return sql(QStringLiteral("SELECT COUNT(*) FROM ") + tabella).value(0).toInt();
}

} // namespace offertix

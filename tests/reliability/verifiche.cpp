/*
 * Reads registers and folders from outside the program's own storage classes, so that tests can
 * check what is really stored. Row reads and the integrity check each open a short-lived
 * connection through conConnessione, which picks PostgreSQL or SQLite from the form of the string
 * it gets. Fingerprints go straight to the file's bytes and need no database. A failed open or row
 * query ends the whole test process, so callers get no error to handle.
 */
#include "tests/reliability/verifiche.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtGlobal>
#include <functional>

namespace offertix::Verifiche {

// A libpq connection string names its database this way; anything without it is taken as a file
// path.
bool suServer(const QString& percorso) {
    return percorso.contains(QLatin1String("dbname="));
}

namespace {

QAtomicInt contatore;

// Runs lavoro on a connection of its own, closed and removed afterwards.
template <class Lavoro> void conConnessione(const QString& percorso, bool solaLettura, Lavoro lavoro) {
    // Qt keeps connections by name and a repeated name replaces the earlier one, so each call
    // takes a new number.
    const QString nome = QStringLiteral("verifiche-%1").arg(contatore.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db;
        if (suServer(percorso)) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
            db.setConnectOptions(percorso);
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
            db.setDatabaseName(percorso);
            // Read-only also keeps SQLite from creating a missing file. Both forms wait up to 10
            // seconds for another program's lock. On a server solaLettura has no effect.
            db.setConnectOptions(solaLettura
                                     ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000")
                                     : QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        }
        if (!db.open())
            qFatal("verifiche: %s: %s", qPrintable(percorso), qPrintable(db.lastError().text()));
        lavoro(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}

} // namespace

// A file that cannot be opened gives an empty array, which differs from the 32-byte digest of an
// empty file.
QByteArray impronta(const QString& percorso) {
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

QMap<QString, QByteArray> fotografia(const QString& cartella) {
    QMap<QString, QByteArray> file;
    const QDir dir(cartella);
    for (const QString& nome : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        file.insert(nome, impronta(dir.filePath(nome)));
    return file;
}

// SQLite answers with the single row "ok" for a sound file, otherwise with one row per problem.
QString integrita(const QString& percorso, bool solaLettura) {
    QStringList esito;
    conConnessione(percorso, solaLettura, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) {
            esito << q.lastError().text();
            return;
        }
        while (q.next())
            esito << q.value(0).toString();
    });
    return esito.join(QLatin1Char('\n'));
}

QList<QVariantList> righe(const QString& percorso, const QString& tabella, bool solaLettura) {
    QList<QVariantList> tutte;
    conConnessione(percorso, solaLettura, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // On the server the table order is a column of its own, the first: it is left out, so
        // that a row reads alike from both stores.
        const bool server = suServer(percorso);
        // The table name comes from the test itself, never from data.
        if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                        .arg(tabella, server ? QStringLiteral("ordine") : QStringLiteral("rowid"))))
            qFatal("verifiche: %s: %s", qPrintable(tabella), qPrintable(q.lastError().text()));
        while (q.next()) {
            QVariantList riga;
            for (int i = server ? 1 : 0; i < q.record().count(); ++i)
                riga << q.value(i);
            tutte << riga;
        }
    });
    return tutte;
}

void cifre(const QString& area, const QString& testo) {
    qInfo("CIFRE %s: %s", qPrintable(area), qPrintable(testo));
}

} // namespace offertix::Verifiche

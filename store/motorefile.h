#pragma once
// MotoreFile: the register in a SQLite file ("Offertix.mdb"), through Qt's SQLite driver. Where
// the driver uses the system's SQLite (Debian's does; the build defines OFFERTIX_SQLITE_DIRETTO),
// the big lists and the catalog are read straight off the driver's own handle: Qt's layer
// builds a QVariant per value, which for a large register costs more than the reading itself.
// Elsewhere (Qt's Windows builds carry a SQLite of their own, whose handle belongs to another
// library) everything goes through Qt SQL.

#include "store/motore.h"

struct sqlite3;

namespace offertix {

class MotoreFile final : public Motore {
public:
    MotoreFile();

    QString luogo() const override { return QStringLiteral("file"); }
    QString driver() const override { return QStringLiteral("QSQLITE"); }
    QString ordine() const override { return QStringLiteral("rowid"); }
    bool ordineDichiarato() const override { return false; }
    QString tipo(const QString& dichiarato) const override { return dichiarato; }
    QString creaTabella(const QString& nome, const QString& colonne) const override;
    QString temporanee() const override { return QStringLiteral("temp"); }

    // IMMEDIATE takes the write lock at once, so two programs queue on the busy timeout
    // instead of one of them failing when it upgrades a read lock (Qt's transaction() sends a
    // deferred BEGIN). The write lock then holds the whole file: no row or table lock is needed.
    QString iniziaScrittura() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    QString bloccaModello() const override;
    QString bloccaTabella(const QString&) const override { return {}; }
    QString bloccaRiga() const override { return {}; }
    bool inserimentoConteso() const override { return false; }
    bool doppione(const QSqlError& e) const override;

    std::optional<Esito<QMap<QString, TabellaTrovata>>> catalogo(const QSqlDatabase& db,
                                                                 QSet<QString>* indici) const override;
    Esito<TabellaTrovata> tabella(const QSqlDatabase& db, const QString& nome) const override;

    Esito<void> apri(QSqlDatabase& db) const override;
    bool ricollega(QSqlDatabase&) const override { return false; }
    QString ruolo(const QSqlDatabase&) const override { return QLatin1String(""); }

    std::optional<Esito<QList<Modello>>> modelli(const QSqlDatabase&) const override { return std::nullopt; }
    std::optional<Esito<void>> elenco(const QSqlDatabase& db, const LetturaElenco& lettura) const override;
    bool elencoCompatto(const QSqlDatabase& db, ElencoCompatto& elenco) const override;

    bool tipiVincolanti() const override { return false; }
    QString versioneAltrui() const override { return QStringLiteral("PRAGMA data_version"); }
    bool testoConNul() const override { return true; }
    QString motivo(const QSqlError& e) const override;
    bool corruzione(const QSqlError& e) const override;

    // Whether this build reads SQLite itself (the big lists, the catalog, the check aside); when
    // not, every read goes through Qt SQL and the check runs at the opening.
    static bool letturaDiretta();
    // The main window's list read on a SQLite connection of the caller's (the check aside has
    // one); false when a statement failed (then elenco holds what was read before), or in a
    // build that does not reach SQLite itself.
    static bool leggiElenco(sqlite3* connessione, ElencoCompatto& elenco);
};

} // namespace offertix

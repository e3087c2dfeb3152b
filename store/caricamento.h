#pragma once
// Caricamento: fills a new database file of this program with many rows at once, as an import
// does, in one transaction and through one INSERT per table prepared once and bound per row.
//
// Promises: nothing reaches the file until concludi() commits; destroyed before that, or after
// a failed step, it rolls back and leaves the tables as they were. Rows are added in the order
// given, so table order is call order. It only adds: a code already in a table of the sheets
// or of Modello is refused (by the tables' uniqueness), never overwritten.

#include "core/esito.h"
#include "store/archivio.h"

#include <QSqlQuery>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <span>

namespace offertix {

class Motore;

class Caricamento {
public:
    // Opens the file, which Archivio::apri has made or checked, and begins the transaction.
    static Esito<std::unique_ptr<Caricamento>> apri(const QString& percorso);
    // The same on a PostgreSQL server (a libpq connection string) whose tables
    // Archivio::apriServer has made or checked. Refused when the register there holds models.
    static Esito<std::unique_ptr<Caricamento>> apriServer(const QString& stringa);
    ~Caricamento();
    Caricamento(const Caricamento&) = delete;
    Caricamento& operator=(const Caricamento&) = delete;

    Esito<void> aggiungiModello(const Modello& modello);
    Esito<void> aggiungiParametri(const RigaParametri& riga);
    // valori holds the sheet's columns in the order of Archivio::colonne(foglio).
    Esito<void> aggiungiRiga(Foglio foglio, qint32 codice, std::span<const std::optional<double>> valori);
    // Commits everything added.
    Esito<void> concludi();

private:
    Caricamento(QString connessione, std::unique_ptr<Motore> motore);
    static Esito<std::unique_ptr<Caricamento>> inizia(std::unique_ptr<Caricamento> c);
    Esito<void> prepara();

    QString m_connessione;
    std::unique_ptr<Motore> m_motore;
    bool m_aperta = false; // a transaction is open
    std::optional<QSqlQuery> m_modello;
    std::optional<QSqlQuery> m_parametri;
    std::array<std::optional<QSqlQuery>, 4> m_fogli; // by Foglio
    std::array<qsizetype, 4> m_colonne{};            // value columns of each sheet
};

} // namespace offertix

#pragma once
// MotoreServer: the register on a PostgreSQL server, through Qt's PostgreSQL driver, named by a
// libpq connection string (see Collegamento). libpq itself (ClientePg, loaded at the first use
// of a server) reads the list of models in one result, tells a lost connection and shows whether
// a statement is still in flight.
//
// Promises: every wait on the server is bounded unless the administrator has set another
// bound: the connection (connect_timeout), a peer gone silent (TCP keepalives and
// tcp_user_timeout), each statement (statement_timeout) and each wait for another session's
// lock (lock_timeout). A bound set in the connection string, or for the role or the database on
// the server, is kept. A refusal that hits one names it. A server that cannot enforce its own
// statement bound (its process stopped, while its kernel still acknowledges every packet) is
// bounded from this side: a statement still unanswered at statement_timeout plus a margin has
// its connection cut, the call returns as after a lost connection, the reason names the wait,
// and the next operation connects again.

#include "store/motore.h"

#include <memory>

namespace offertix {

class SorveglianzaServer;

class MotoreServer final : public Motore {
public:
    // The bounds the program sets where the administrator has set none.
    static constexpr int AttesaCollegamentoS = 10;   // connect_timeout
    static constexpr int AttesaIstruzioneMs = 60000; // statement_timeout
    static constexpr int AttesaBloccoMs = 10000;     // lock_timeout
    // How long past the session's statement_timeout this side still waits for an answer: a
    // quarter of that bound, at least 2 s and at most 15 s (75 s in all with the default).
    static constexpr int MargineMinimoMs = 2000;
    static constexpr int MargineMassimoMs = 15000;
    static qint64 attesaMassimaMs(qint64 attesaIstruzioneMs);

    explicit MotoreServer(QString stringa);
    ~MotoreServer() override;

    QString luogo() const override { return QStringLiteral("server"); }
    QString driver() const override { return QStringLiteral("QPSQL"); }
    // The server keeps no order of its own: the order of insertion is a column of every table.
    QString ordine() const override { return QStringLiteral("ordine"); }
    bool ordineDichiarato() const override { return true; }
    QString tipo(const QString& dichiarato) const override;
    QString creaTabella(const QString& nome, const QString& colonne) const override;
    QString temporanee() const override { return QStringLiteral("pg_temp"); }

    // The server locks rows and keys as the statements reach them.
    QString iniziaScrittura() const override { return QStringLiteral("BEGIN"); }
    QString bloccaModello() const override;
    QString bloccaTabella(const QString& tabella) const override;
    QString bloccaRiga() const override;
    bool inserimentoConteso() const override { return true; }
    bool doppione(const QSqlError& e) const override;

    std::optional<Esito<QMap<QString, TabellaTrovata>>> catalogo(const QSqlDatabase& db,
                                                                 QSet<QString>* indici) const override;
    Esito<TabellaTrovata> tabella(const QSqlDatabase& db, const QString& nome) const override;

    Esito<void> apri(QSqlDatabase& db) const override;
    bool ricollega(QSqlDatabase& db) const override;
    // The role the session logged in as (session_user: a SET ROLE later does not change who
    // confirmed).
    QString ruolo(const QSqlDatabase& db) const override;

    std::optional<Esito<QList<Modello>>> modelli(const QSqlDatabase& db) const override;
    std::optional<Esito<void>> elenco(const QSqlDatabase&, const LetturaElenco&) const override {
        return std::nullopt;
    }
    bool elencoCompatto(const QSqlDatabase&, ElencoCompatto&) const override { return false; }

    // A timestamp column would give every date back rewritten, a text column a quote's days.
    bool tipiVincolanti() const override { return true; }
    QString versioneAltrui() const override { return {}; }
    bool testoConNul() const override { return false; }
    QString motivo(const QSqlError& e) const override;
    bool corruzione(const QSqlError&) const override { return false; }

    // The connection string as the driver gets it: the administrator's, with the program's
    // bounds for the keywords it does not name.
    QString opzioni() const { return m_opzioni; }

private:
    Esito<QMap<QString, TabellaTrovata>> leggiCatalogo(const QSqlDatabase& db, const QString& nome,
                                                       QSet<QString>* indici) const;
    // The session's statement and lock bounds: the program's where the server has none.
    Esito<void> limitaSessione(QSqlDatabase& db) const;

    QString m_opzioni;
    // Watches every connection this engine opens for a statement left unanswered.
    std::shared_ptr<SorveglianzaServer> m_sorveglianza;
    int m_attesaCollegamentoS = AttesaCollegamentoS;
    // As the session has them, for the messages (milliseconds; 0: none).
    mutable qint64 m_attesaIstruzioneMs = AttesaIstruzioneMs;
    mutable qint64 m_attesaBloccoMs = AttesaBloccoMs;
};

} // namespace offertix

#include "store/motoreserver.h"
#include "store/archivio.h"

#include <QMap>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#ifdef OFFERTIX_LIBPQ
#include "store/clientepg.h"
#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif
#endif

namespace offertix {

namespace {

// Every relation of the current schema (only the one named, when a name is bound), from the
// server's own catalog: information_schema's views cost milliseconds each. Names the program
// does not quote are folded to lower case by the server.
const char* const Catalogo =
    "SELECT c.relname::text, c.relkind::text, a.attname::text, format_type(a.atttypid, a.atttypmod), "
    "a.attnotnull AND NOT a.atthasdef AND a.attidentity = '', EXISTS (SELECT 1 FROM pg_index i JOIN "
    "pg_attribute k ON k.attrelid = i.indrelid AND k.attnum = i.indkey[0] WHERE i.indrelid = c.oid AND "
    "i.indisunique AND i.indnkeyatts = 1 AND i.indpred IS NULL AND k.attname = 'codice') FROM pg_class c "
    "JOIN pg_namespace n ON n.oid = c.relnamespace LEFT JOIN pg_attribute a ON a.attrelid = c.oid AND "
    "a.attnum > 0 AND NOT a.attisdropped AND c.relkind <> 'i' WHERE n.nspname = current_schema() AND "
    "c.relkind IN ('r', 'p', 'v', 'm', 'i')%1 ORDER BY c.relname, a.attnum";

// The keywords the connection string names with their values, as libpq reads it.
QMap<QString, QString> parole(const QString& stringa) {
    QMap<QString, QString> trovate;
#ifdef OFFERTIX_LIBPQ
    if (const auto caricato = ClientePg::carica()) {
        const ClientePg& pq = **caricato;
        char* motivo = nullptr;
        if (PQconninfoOption* opzioni = pq.PQconninfoParse(stringa.toUtf8().constData(), &motivo)) {
            for (PQconninfoOption* o = opzioni; o->keyword; ++o)
                if (o->val && *o->val)
                    trovate.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
            pq.PQconninfoFree(opzioni);
        }
        pq.PQfreemem(motivo);
        return trovate;
    }
#endif
    for (const QString& parte : stringa.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (const qsizetype uguale = parte.indexOf(QLatin1Char('=')); uguale > 0)
            trovate.insert(parte.left(uguale).trimmed(), parte.mid(uguale + 1).trimmed());
    return trovate;
}

QString durata(qint64 ms) {
    if (ms % 1000 == 0)
        return ms == 1000 ? QStringLiteral("1 secondo") : QStringLiteral("%1 secondi").arg(ms / 1000);
    return QStringLiteral("%1 millisecondi").arg(ms);
}

// libpq's reason for a refused connection, which names no SQLSTATE: the words of its
// authentication failures.
bool autenticazioneRifiutata(const QString& testo) {
    static const char* const Parole[] = {"authentication failed", "no password supplied",
                                         "password is required", "is not accepted"};
    for (const char* p : Parole)
        if (testo.contains(QLatin1String(p), Qt::CaseInsensitive))
            return true;
    return testo.contains(QLatin1String("role \""), Qt::CaseInsensitive) &&
           testo.contains(QLatin1String("does not exist"), Qt::CaseInsensitive);
}

#ifdef OFFERTIX_LIBPQ
// libpq's own connection under a Qt connection to a server, or none. With one, the driver has
// loaded libpq, so the functions pq() gives are there.
PGconn* connessionePg(const QSqlDatabase& db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // Qt's driver names the handle by the struct behind libpq's typedef.
    const bool pg =
        h.isValid() && (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0);
    static const bool caricato = ClientePg::carica().ok();
    return pg && caricato ? *static_cast<PGconn* const*>(h.constData()) : nullptr;
}

const ClientePg& pq() {
    static const ClientePg& funzioni = **ClientePg::carica();
    return funzioni;
}
#endif

} // namespace

#ifdef OFFERTIX_LIBPQ
// SorveglianzaServer: one thread per engine that looks at each of its connections four times a
// second and cuts the one whose statement has gone unanswered past its bound.
//
// Why from outside: a server process stopped (SIGSTOP, a hung machine under a live kernel) no
// longer runs its statement_timeout, while its kernel keeps acknowledging TCP, so neither the
// keepalives nor tcp_user_timeout ever fire, and PQcancel only asks that same process. Nothing
// is armed per statement: libpq says whether a command is in flight (PQtransactionStatus) and
// an event procedure counts the results as they come, so a statement is "the same one" for as
// long as the connection is busy and no result has come. A forward-only query that Qt's driver
// reads a row at a time stays busy between rows that the program has not asked for yet: with a
// row in hand, the wait is the program's, not the server's, and is left alone.
//
// The cut is shutdown() of libpq's socket, which another thread may do (the socket stays
// libpq's to close): the blocked call wakes, libpq reports the connection lost, and the store
// reconnects at its next operation as after any lost connection. The server rolls back what
// the cut transaction did when its process runs again and finds the connection closed.
class SorveglianzaServer {
public:
    SorveglianzaServer() : m_stato(std::make_shared<Stato>()) {}
    ~SorveglianzaServer() {
        {
            std::lock_guard blocco(m_stato->mutex);
            m_stato->fine = true;
        }
        m_stato->sveglia.notify_all();
        if (m_filo.joinable())
            m_filo.join();
    }
    SorveglianzaServer(const SorveglianzaServer&) = delete;
    SorveglianzaServer& operator=(const SorveglianzaServer&) = delete;

    // From now until libpq destroys it, c is watched with that bound (milliseconds).
    void sorveglia(PGconn* c, qint64 limiteMs) {
        auto* v = new Vigilata{m_stato, c, limiteMs};
        if (!pq().PQregisterEventProc(c, &SorveglianzaServer::evento, "offertix", v)) {
            delete v; // a connection without the events stays unwatched, as before
            return;
        }
        {
            std::lock_guard blocco(m_stato->mutex);
            m_stato->connessioni.push_back(v);
            if (!m_filo.joinable())
                m_filo = std::thread([stato = m_stato] { veglia(*stato); });
        }
        m_stato->sveglia.notify_all();
    }

    // The bound of c, once the session's own is known.
    void limita(PGconn* c, qint64 limiteMs) {
        std::lock_guard blocco(m_stato->mutex);
        for (Vigilata* v : m_stato->connessioni)
            if (v->connessione == c)
                v->limiteMs = limiteMs;
    }

    // The bound of the last connection cut since the last call (0: none), and forgets it.
    qint64 tagliata() { return m_stato->tagliataMs.exchange(0); }

private:
    struct Vigilata;
    struct Stato {
        std::mutex mutex;
        std::condition_variable sveglia;
        std::vector<Vigilata*> connessioni;
        bool fine = false;
        std::atomic<qint64> tagliataMs{0};
    };
    struct Vigilata {
        std::shared_ptr<Stato> stato; // outlives the watcher while the connection lives
        PGconn* connessione;
        qint64 limiteMs; // under stato->mutex
        // Written by the connection's thread (the event procedure), read by the watcher.
        std::atomic<quint64> risultati{0};
        std::atomic<bool> rigaInMano{false};
        // The watcher's own.
        bool occupata = false;
        quint64 visti = 0;
        std::chrono::steady_clock::time_point dal{};
        bool tagliata = false;
    };

    // Called by libpq in the thread that uses the connection.
    static int evento(PGEventId id, void* dati, void* passaggio) {
        auto* v = static_cast<Vigilata*>(passaggio);
        if (id == PGEVT_RESULTCREATE) {
            const PGresult* r = static_cast<PGEventResultCreate*>(dati)->result;
            v->rigaInMano.store(pq().PQresultStatus(r) == PGRES_SINGLE_TUPLE, std::memory_order_relaxed);
            v->risultati.fetch_add(1, std::memory_order_release);
        } else if (id == PGEVT_CONNDESTROY) {
            {
                std::lock_guard blocco(v->stato->mutex);
                auto& tutte = v->stato->connessioni;
                tutte.erase(std::remove(tutte.begin(), tutte.end(), v), tutte.end());
            }
            delete v;
        }
        return 1;
    }

    static void veglia(Stato& stato) {
        using namespace std::chrono;
        std::unique_lock blocco(stato.mutex);
        while (!stato.fine) {
            // With no connection there is nothing to look at: no wake-ups at all.
            if (stato.connessioni.empty()) {
                stato.sveglia.wait(blocco);
                continue;
            }
            stato.sveglia.wait_for(blocco, milliseconds(250));
            const auto adesso = steady_clock::now();
            // Under the mutex: libpq cannot free a connection meanwhile (its destroy event
            // takes the mutex first). The status read races benignly with the owner's thread:
            // a stale answer only moves the start of a wait by one look.
            for (Vigilata* v : stato.connessioni) {
                const bool attende = pq().PQtransactionStatus(v->connessione) == PQTRANS_ACTIVE &&
                                     !v->rigaInMano.load(std::memory_order_relaxed);
                if (!attende) {
                    v->occupata = false;
                    continue;
                }
                const quint64 n = v->risultati.load(std::memory_order_acquire);
                if (!v->occupata || n != v->visti) {
                    v->occupata = true;
                    v->visti = n;
                    v->dal = adesso;
                    continue;
                }
                if (v->tagliata || adesso - v->dal < milliseconds(v->limiteMs))
                    continue;
                v->tagliata = true;
                stato.tagliataMs.store(v->limiteMs);
                const int s = pq().PQsocket(v->connessione);
                if (s >= 0) {
#ifdef Q_OS_WIN
                    ::shutdown(static_cast<SOCKET>(s), SD_BOTH);
#else
                    ::shutdown(s, SHUT_RDWR);
#endif
                }
            }
        }
    }

    std::shared_ptr<Stato> m_stato;
    std::thread m_filo;
};
#else
class SorveglianzaServer {};
#endif

qint64 MotoreServer::attesaMassimaMs(qint64 attesaIstruzioneMs) {
    return attesaIstruzioneMs + std::clamp<qint64>(attesaIstruzioneMs / 4, MargineMinimoMs, MargineMassimoMs);
}

MotoreServer::~MotoreServer() = default;

MotoreServer::MotoreServer(QString stringa)
    : m_opzioni(stringa.trimmed()), m_sorveglianza(std::make_shared<SorveglianzaServer>()) {
    // What the administrator names stays; the rest is bounded. On a Unix socket libpq ignores
    // the TCP keywords.
    const QMap<QString, QString> date = parole(m_opzioni);
    const std::pair<const char*, QString> limiti[] = {
        {"connect_timeout", QString::number(AttesaCollegamentoS)},
        // A peer that vanishes without closing (a cable pulled, a machine frozen): asked after
        // 10 s of silence, every 5 s, given up after 3 unanswered; data unacknowledged for 30 s
        // ends the connection too.
        {"keepalives", QStringLiteral("1")},
        {"keepalives_idle", QStringLiteral("10")},
        {"keepalives_interval", QStringLiteral("5")},
        {"keepalives_count", QStringLiteral("3")},
        {"tcp_user_timeout", QStringLiteral("30000")},
    };
    for (const auto& [parola, valore] : limiti)
        if (!date.contains(QLatin1String(parola)))
            m_opzioni += QStringLiteral(" %1=%2").arg(QLatin1String(parola), valore);
    // The administrator's own, for the message.
    if (date.contains(QStringLiteral("connect_timeout")))
        m_attesaCollegamentoS = date.value(QStringLiteral("connect_timeout")).toInt();
}

QString MotoreServer::tipo(const QString& dichiarato) const {
    const QString t = dichiarato.trimmed().toUpper();
    // PostgreSQL's REAL has 4 bytes: amounts need double precision.
    if (t == QLatin1String("REAL"))
        return QStringLiteral("double precision");
    if (t == QLatin1String("BLOB"))
        return QStringLiteral("bytea");
    return t.toLower();
}

QString MotoreServer::creaTabella(const QString& nome, const QString& colonne) const {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ordine bigint GENERATED BY DEFAULT AS IDENTITY "
                          "PRIMARY KEY, %2)")
        .arg(nome, colonne);
}

QString MotoreServer::bloccaModello() const {
    return QStringLiteral("SELECT 1 FROM Modello WHERE codice = ? FOR SHARE");
}

QString MotoreServer::bloccaTabella(const QString& tabella) const {
    return QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(tabella);
}

QString MotoreServer::bloccaRiga() const {
    return QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?), ?)");
}

bool MotoreServer::doppione(const QSqlError& e) const {
    return e.nativeErrorCode() == QLatin1String("23505");
}

Esito<QMap<QString, TabellaTrovata>> MotoreServer::leggiCatalogo(const QSqlDatabase& db, const QString& nome,
                                                                 QSet<QString>* indici) const {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString sql = QLatin1String(Catalogo);
    // Every relation at the start goes as one plain statement: prepared, it would take three
    // round trips (prepare, execute, deallocate) on a connection that runs it once.
    if (nome.isEmpty()) {
        if (!q.exec(sql.arg(QString())))
            return Errore{motivo(q.lastError())};
    } else {
        q.prepare(sql.arg(QStringLiteral(" AND c.relname = lower(?)")));
        if (q.lastError().isValid())
            return Errore{motivo(q.lastError())};
        q.addBindValue(nome);
        if (!q.exec())
            return Errore{motivo(q.lastError())};
    }
    QMap<QString, TabellaTrovata> tutte;
    while (q.next()) {
        const QString tipo = q.value(1).toString();
        if (tipo == QLatin1String("i")) {
            if (indici)
                indici->insert(q.value(0).toString().toLower());
            continue;
        }
        TabellaTrovata& t = tutte[q.value(0).toString()];
        t.genere = tipo == QLatin1String("v") || tipo == QLatin1String("m") ? QStringLiteral("view")
                                                                            : QStringLiteral("table");
        t.codiceUnico = q.value(5).toBool();
        t.indiciLetti = true;
        if (q.value(2).isNull())
            continue;
        t.tipi.insert(q.value(2).toString().toLower(), q.value(3).toString());
        if (q.value(4).toBool())
            t.obbligatorie << q.value(2).toString();
    }
    if (q.lastError().isValid())
        return Errore{motivo(q.lastError())};
    return tutte;
}

std::optional<Esito<QMap<QString, TabellaTrovata>>> MotoreServer::catalogo(const QSqlDatabase& db,
                                                                           QSet<QString>* indici) const {
    return leggiCatalogo(db, QString(), indici);
}

Esito<TabellaTrovata> MotoreServer::tabella(const QSqlDatabase& db, const QString& nome) const {
    auto tutte = leggiCatalogo(db, nome, nullptr);
    if (!tutte)
        return Errore{tutte.errore()};
    return tutte->value(nome.toLower());
}

Esito<void> MotoreServer::apri(QSqlDatabase& db) const {
#ifdef OFFERTIX_LIBPQ
    // Without libpq the driver cannot load either: its reason names the library missing.
    if (const auto caricato = ClientePg::carica(); !caricato)
        return Errore{caricato.errore()};
#endif
    if (!db.isValid())
        return Errore{QStringLiteral("manca il driver PostgreSQL di Qt (pacchetto libqt6sql6-psql)")};
    // The whole libpq string goes through as the driver's options, so that every keyword
    // libpq knows (service, sslmode, passfile...) works as libpq defines it.
    db.setConnectOptions(m_opzioni);
    if (!db.open()) {
        // libpq's reason comes over several lines, indented: one line reads better in a box.
        QString testo = db.lastError().databaseText().simplified();
        if (testo.isEmpty())
            testo = db.lastError().text();
        if (autenticazioneRifiutata(testo))
            return Errore{QStringLiteral("nome utente o password non accettati dal server")};
        if (testo.contains(QLatin1String("timeout expired"), Qt::CaseInsensitive))
            return Errore{
                QStringLiteral("il server non risponde: nessuna risposta entro %1 (connect_timeout)")
                    .arg(durata(qint64(m_attesaCollegamentoS) * 1000))};
        return Errore{QStringLiteral("il server non risponde (%1)").arg(testo)};
    }
#ifdef OFFERTIX_LIBPQ
    // Watched from its first statement, with the program's bound until the session's is read.
    PGconn* c = connessionePg(db);
    if (c)
        m_sorveglianza->sorveglia(c, attesaMassimaMs(AttesaIstruzioneMs));
#endif
    if (auto e = limitaSessione(db); !e) {
        db.close();
        return e;
    }
#ifdef OFFERTIX_LIBPQ
    if (c)
        m_sorveglianza->limita(c, attesaMassimaMs(m_attesaIstruzioneMs));
#endif
    return {};
}

Esito<void> MotoreServer::limitaSessione(QSqlDatabase& db) const {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Set for the role or the database by the administrator, or in the string's options, the
    // session already has its bound; the server's default is none. Both are in milliseconds.
    if (!q.exec(QStringLiteral("SELECT name, setting::bigint FROM pg_settings WHERE name IN "
                               "('statement_timeout', 'lock_timeout')")))
        return Errore{motivo(q.lastError())};
    QStringList imposta;
    while (q.next()) {
        const bool istruzione = q.value(0).toString() == QLatin1String("statement_timeout");
        qint64 ms = q.value(1).toLongLong();
        if (ms == 0) {
            ms = istruzione ? AttesaIstruzioneMs : AttesaBloccoMs;
            imposta << QStringLiteral("SET %1 = %2").arg(q.value(0).toString()).arg(ms);
        }
        (istruzione ? m_attesaIstruzioneMs : m_attesaBloccoMs) = ms;
    }
    q.finish();
    for (const QString& s : imposta)
        if (!q.exec(s))
            return Errore{motivo(q.lastError())};
    return {};
}

QString MotoreServer::ruolo(const QSqlDatabase& db) const {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT session_user::text")) || !q.next())
        return QLatin1String(""); // not known: the login alone, as on a file
    return q.value(0).toString();
}

bool MotoreServer::ricollega(QSqlDatabase& db) const {
#ifdef OFFERTIX_LIBPQ
    PGconn* c = connessionePg(db);
    if (db.isOpen() && (!c || pq().PQstatus(c) == CONNECTION_OK))
        return false;
    db.close();
    // The cut that lost the old connection has been told, or concerned no one.
    (void)m_sorveglianza->tagliata();
    (void)apri(db);
    return true;
#else
    Q_UNUSED(db);
    return false;
#endif
}

// The list read straight through libpq, in one result: Qt's driver reads a forward-only query
// a row at a time, each its own result, which for a large register costs several times the
// reading itself.
std::optional<Esito<QList<Modello>>> MotoreServer::modelli(const QSqlDatabase& db) const {
#ifdef OFFERTIX_LIBPQ
    PGconn* c = connessionePg(db);
    if (!c)
        return std::nullopt;
    PGresult* r = pq().PQexecParams(c, "SELECT codice, descr FROM Modello ORDER BY ordine", 0, nullptr,
                                    nullptr, nullptr, nullptr, 0);
    if (pq().PQresultStatus(r) != PGRES_TUPLES_OK) {
        const char* stato = pq().PQresultErrorField(r, PG_DIAG_SQLSTATE);
        const QSqlError e(QString(), QString::fromUtf8(pq().PQerrorMessage(c)), QSqlError::StatementError,
                          stato ? QString::fromLatin1(stato) : QString());
        pq().PQclear(r);
        return Esito<QList<Modello>>(Errore{motivo(e)});
    }
    QList<Modello> elenco;
    const int righe = pq().PQntuples(r);
    elenco.reserve(righe);
    for (int i = 0; i < righe; ++i) {
        const char* codice = pq().PQgetvalue(r, i, 0);
        qint32 n = 0;
        std::from_chars(codice, codice + pq().PQgetlength(r, i, 0), n);
        elenco.append(Modello{n, QString::fromUtf8(pq().PQgetvalue(r, i, 1), pq().PQgetlength(r, i, 1))});
    }
    pq().PQclear(r);
    return Esito<QList<Modello>>(std::move(elenco));
#else
    Q_UNUSED(db);
    return std::nullopt;
#endif
}

// PostgreSQL's texts are English: by its SQLSTATE, the few that the user acts on are said in
// Italian, the rest keep the server's words.
QString MotoreServer::motivo(const QSqlError& e) const {
    const QString codice = e.nativeErrorCode();
    const QString testo = (e.databaseText().isEmpty() ? e.text() : e.databaseText()).simplified();
    if (codice == QLatin1String("42501"))
        return QStringLiteral("l'utente non ha il permesso di creare o modificare le tabelle del registro "
                              "sul server (%1): chi amministra il server deve dargli i diritti sul "
                              "database, o creare le tabelle una volta come proprietario")
            .arg(testo);
    if (codice == QLatin1String("23505"))
        return QStringLiteral("il registro ha già una riga con lo stesso codice");
    if (codice == QLatin1String("23502"))
        return QStringLiteral("una colonna del registro non ammette valori vuoti");
    if (codice == QLatin1String("40P01") || codice == QLatin1String("40001"))
        return QStringLiteral("un altro utente stava scrivendo lo stesso dato; riprovare");
    if (codice == QLatin1String("55P03"))
        return QStringLiteral("un altro utente tiene occupato lo stesso dato da più di %1 (lock_timeout): "
                              "l'operazione non è stata eseguita; riprovare fra poco")
            .arg(durata(m_attesaBloccoMs));
    if (codice == QLatin1String("57014") && testo.contains(QLatin1String("statement timeout")))
        return QStringLiteral("il server non ha concluso l'operazione entro %1 (statement_timeout): "
                              "l'operazione non è stata eseguita")
            .arg(durata(m_attesaIstruzioneMs));
    if (codice == QLatin1String("53100"))
        return QStringLiteral("il disco del server è pieno");
    if (codice == QLatin1String("42P01") || codice == QLatin1String("42703"))
        return QStringLiteral("il registro sul server non ha le tabelle o le colonne che il programma si "
                              "aspetta (%1)")
            .arg(testo);
    // A connection that broke leaves no result, hence no SQLSTATE; libpq's text names it.
    const bool senzaRisposta =
        codice.isEmpty() &&
        (testo.isEmpty() || testo.contains(QLatin1String("connection"), Qt::CaseInsensitive));
    if (codice.startsWith(QLatin1String("08")) || codice.startsWith(QLatin1String("57P")) || senzaRisposta) {
#ifdef OFFERTIX_LIBPQ
        if (const qint64 ms = m_sorveglianza->tagliata(); ms > 0)
            return QStringLiteral("il server non ha risposto entro %1 (statement_timeout di %2 più %3 di "
                                  "margine): il collegamento è stato chiuso e nulla è stato scritto a metà; "
                                  "alla prossima operazione il programma si ricollega da solo")
                .arg(durata(ms), durata(m_attesaIstruzioneMs), durata(ms - m_attesaIstruzioneMs));
#endif
        return QStringLiteral("il collegamento al server si è interrotto (%1): l'operazione non è stata "
                              "eseguita; alla prossima il programma si ricollega da solo")
            .arg(testo.isEmpty() ? QStringLiteral("nessuna risposta") : testo);
    }
    return QStringLiteral("errore del server (%1)").arg(testo);
}

} // namespace offertix

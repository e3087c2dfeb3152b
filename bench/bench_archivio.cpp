// Each store operation beside its physical floor in the same run: the same statements through
// SQLite's C API, each prepared once on a connection of its own to the same file, with the same
// transaction (BEGIN IMMEDIATE … COMMIT around every write) and the same sync and journal
// settings (the library's defaults on both sides, rollback journal). Pair by pair, in turn,
// on the same random models: the median of the pairs' ratios with its spread. The growth from
// the smallest register to the largest stays beside it as a second figure.
//
// The two one-row reads (a sheet's row, the parameter row) go through Qt SQL, as every read of
// one row does: their floor is the same statement prepared once through Qt SQL on a connection
// of its own. A read through SQLite's C API would save about 10 µs of a sheet's opening, beside
// the 700 µs and more of every store: not a difference a user meets.
//
//   bench_archivio [--coppie N]
//
// OFFERTIX_BENCH_MODELLI picks the register sizes (the largest carries the targets). Prints
// Markdown rows; exits with 1 when a target is missed.

#include "bench/coppie.h"
#include "bench/registrogrande.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sqlite3.h>

using namespace offertix;
using namespace offertix::banco;

namespace {

constexpr double RapportoMassimo = 1.5;

QList<int> misure() {
    QList<int> elenco;
    for (const QByteArray& n : qgetenv("OFFERTIX_BENCH_MODELLI").split(','))
        if (n.toInt() > 0)
            elenco << n.toInt();
    if (elenco.isEmpty())
        elenco = {1000, 10000, 100000};
    std::sort(elenco.begin(), elenco.end());
    return elenco;
}

[[noreturn]] void fallisci(const char* cosa, sqlite3* db = nullptr) {
    std::fprintf(stderr, "bench_archivio: %s%s%s\n", cosa, db ? ": " : "", db ? sqlite3_errmsg(db) : "");
    std::exit(1);
}

// The bare side: one connection, every statement prepared once and kept.
class Nudo {
public:
    explicit Nudo(const QString& percorso) {
        // One thread, so no lock around each call, as on the program's own connection.
        if (sqlite3_open_v2(QFile::encodeName(percorso).constData(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            fallisci("sqlite3_open_v2", m_db);
        // The program's connection waits for another writer the same way.
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~Nudo() {
        for (auto& [testo, s] : m_istruzioni)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    sqlite3* db() const { return m_db; }

    sqlite3_stmt* istruzione(const QString& sql) {
        const QByteArray testo = sql.toUtf8();
        auto it = m_istruzioni.find(testo);
        if (it != m_istruzioni.end()) {
            sqlite3_reset(it->second);
            sqlite3_clear_bindings(it->second);
            return it->second;
        }
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, testo.constData(), -1, &s, nullptr) != SQLITE_OK)
            fallisci(testo.constData(), m_db);
        m_istruzioni.emplace(testo, s);
        return s;
    }
    // Steps a statement that returns no row.
    bool esegui(sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE;
    }
    bool esegui(const char* sql) { return esegui(istruzione(QString::fromLatin1(sql))); }
    // The statement for sql, prepared now; each use then only resets it and binds anew.
    std::function<sqlite3_stmt*()> tieni(const QString& sql) {
        sqlite3_stmt* s = istruzione(sql);
        return [s] {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            return s;
        };
    }

private:
    sqlite3* m_db = nullptr;
    std::map<QByteArray, sqlite3_stmt*> m_istruzioni;
};

// Resets a statement at the end of its use: a statement left on a row keeps its read
// transaction open, and the other connection's commit would wait for it.
struct Azzera {
    sqlite3_stmt* s;
    ~Azzera() { sqlite3_reset(s); }
};

QString segnaposti(const QStringList& colonne, const QString& forma) {
    QStringList p;
    for (const QString& c : colonne)
        p << QString(forma).replace(QLatin1String("%c"), c);
    return p.join(QStringLiteral(", "));
}

// The statements the store runs, as text, to prepare once on the bare side.
struct Testi {
    QString trovaCodice =
        QStringLiteral("SELECT codice, descr FROM Modello WHERE codice = ? ORDER BY rowid LIMIT 1");
    QString trovaDescr =
        QStringLiteral("SELECT codice, descr FROM Modello WHERE descr = ? ORDER BY rowid LIMIT 1");
    QString massimo = QStringLiteral("SELECT MAX(codice) FROM Modello");
    QString aggiornaModello = QStringLiteral("UPDATE Modello SET codice = ?, descr = ? WHERE codice = ?");
    QString inserisciModello = QStringLiteral("INSERT INTO Modello (codice, descr) VALUES (?, ?)");
    QString caricaLav, salvaLav, inserisciLav, leggiPar, salvaPar;
    QStringList colonneLav, colonnePar;
    Testi() {
        colonneLav = Archivio::colonne(Foglio::Lavorazioni);
        caricaLav = QStringLiteral("SELECT %1 FROM Lavorazioni WHERE codice = ? ORDER BY rowid LIMIT 1")
                        .arg(colonneLav.join(QStringLiteral(", ")));
        salvaLav = QStringLiteral("UPDATE Lavorazioni SET codice = ?, %1 WHERE codice = ?")
                       .arg(segnaposti(colonneLav, QStringLiteral("%c = ?")));
        inserisciLav =
            QStringLiteral("INSERT INTO Lavorazioni (codice, %1) VALUES (?, %2)")
                .arg(colonneLav.join(QStringLiteral(", ")), segnaposti(colonneLav, QStringLiteral("?")));
        for (int i = 1; i <= NumeroParametri; ++i)
            colonnePar << QStringLiteral("p%1").arg(i);
        leggiPar = QStringLiteral("SELECT codice, %1 FROM Parametri ORDER BY rowid LIMIT 1")
                       .arg(colonnePar.join(QStringLiteral(", ")));
        salvaPar = QStringLiteral("UPDATE Parametri SET codice = ?, %1 WHERE rowid = (SELECT rowid FROM "
                                  "Parametri ORDER BY rowid LIMIT 1)")
                       .arg(segnaposti(colonnePar, QStringLiteral("%c = ?")));
    }
};

// A model and its rows put back as the register held them, through the bare connection,
// outside the timed part.
void rimetti(Nudo& n, int codice) {
    n.esegui("BEGIN IMMEDIATE");
    sqlite3_stmt* s = n.istruzione(QStringLiteral("INSERT INTO Modello (codice, descr) VALUES (?, ?)"));
    const QString d = descrizione(codice);
    sqlite3_bind_int(s, 1, codice);
    sqlite3_bind_text16(s, 2, d.utf16(), int(d.size() * 2), SQLITE_TRANSIENT);
    bool ok = n.esegui(s);
    for (Foglio f : {Foglio::Costi, Foglio::Lavorazioni, Foglio::Materiali, Foglio::Totali}) {
        const QStringList colonne = Archivio::colonne(f);
        sqlite3_stmt* q = n.istruzione(QStringLiteral("INSERT INTO %1 (codice, %2) VALUES (?, %3)")
                                           .arg(Archivio::nomeTabella(f), colonne.join(QStringLiteral(", ")),
                                                segnaposti(colonne, QStringLiteral("?"))));
        const Riga r = riga(f, codice);
        sqlite3_bind_int(q, 1, codice);
        for (int i = 0; i < colonne.size(); ++i)
            sqlite3_bind_double(q, i + 2, r.value(colonne[i]).value_or(0));
        ok = n.esegui(q) && ok;
    }
    if (!ok || !n.esegui("COMMIT"))
        fallisci("rimettere un modello", n.db());
}

struct Operazione {
    QString testo;
    bool lettura; // reads run in larger batches
    std::function<bool(int)> programma, nudo;
    std::function<void(int)> dopo; // after each run of either side, not timed
    QString riferimento = QStringLiteral("bare SQLite, same statements prepared once");
};

// The floor of a read through Qt SQL: one connection of its own, the statement prepared once.
class NudoQt {
public:
    explicit NudoQt(const QString& percorso) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nudo-qt"));
        db.setDatabaseName(percorso);
        if (!db.open())
            fallisci("QSqlDatabase::open");
    }
    ~NudoQt() {
        m_istruzioni.clear();
        QSqlDatabase::database(QStringLiteral("nudo-qt"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("nudo-qt"));
    }
    QSqlQuery& istruzione(const QString& sql) {
        auto it = m_istruzioni.find(sql);
        if (it == m_istruzioni.end()) {
            auto q = std::make_unique<QSqlQuery>(QSqlDatabase::database(QStringLiteral("nudo-qt"), false));
            q->setForwardOnly(true);
            if (!q->prepare(sql))
                fallisci(qPrintable(sql));
            it = m_istruzioni.emplace(sql, std::move(q)).first;
        }
        return *it->second;
    }

private:
    std::map<QString, std::unique_ptr<QSqlQuery>> m_istruzioni;
};

struct Risultato {
    Serie tempo, rif, rapporto;
};

Risultato misura(const Operazione& o, int modelli, int coppie, std::mt19937& caso) {
    const int lotto = o.lettura ? 400 : 12;
    const auto lato = [&](const std::function<bool(int)>& f, const std::vector<int>& codici) {
        std::chrono::nanoseconds t{0};
        for (int c : codici) {
            const auto inizio = std::chrono::steady_clock::now();
            const bool ok = f(c);
            t += std::chrono::steady_clock::now() - inizio;
            if (!ok) {
                std::fprintf(stderr, "bench_archivio: %s non è riuscita (%s)\n", qPrintable(o.testo),
                             &f == &o.programma ? "Offertix" : "SQLite");
                std::exit(1);
            }
            if (o.dopo)
                o.dopo(c);
        }
        return std::chrono::duration<double>(t).count() / double(codici.size());
    };
    Risultato r;
    std::uniform_int_distribution<int> dado(1, modelli);
    // One pair not counted: both connections' caches and the statements warm.
    for (int i = -1; i < coppie; ++i) {
        std::vector<int> codici(static_cast<size_t>(lotto));
        for (int& c : codici)
            c = dado(caso);
        double p = 0, n = 0;
        if (i % 2) {
            n = lato(o.nudo, codici);
            p = lato(o.programma, codici);
        } else {
            p = lato(o.programma, codici);
            n = lato(o.nudo, codici);
        }
        if (i < 0)
            continue;
        r.tempo << p;
        r.rif << n;
        r.rapporto << p / n;
    }
    return r;
}

std::vector<Operazione> operazioni(Archivio& a, Nudo& n, NudoQt& qt, const Testi& t, int modelli) {
    std::vector<Operazione> o;
    const int nuovo = modelli + 1;
    const auto trovaCodice = n.tieni(t.trovaCodice), massimo = n.tieni(t.massimo),
               trovaDescr = n.tieni(t.trovaDescr), aggiornaModello = n.tieni(t.aggiornaModello),
               inserisciModello = n.tieni(t.inserisciModello), salvaLav = n.tieni(t.salvaLav),
               salvaPar = n.tieni(t.salvaPar), leggiPar = n.tieni(t.leggiPar),
               massimaModifica = n.tieni(QStringLiteral("SELECT MAX(modifica) FROM StoriaParametri")),
               inserisciStoria = n.tieni(QStringLiteral("INSERT INTO StoriaParametri (modifica, data, utente, "
                                                        "parametro, vecchio, nuovo) VALUES (?, ?, ?, ?, ?, ?)"));
    const QStringList colonneLav = t.colonneLav;
    const auto leggiModello = [](sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_ROW)
            return false;
        const int codice = sqlite3_column_int(s, 0);
        const QString d(static_cast<const QChar*>(sqlite3_column_text16(s, 1)),
                        sqlite3_column_bytes16(s, 1) / 2);
        return codice > 0 && !d.isEmpty();
    };
    o.push_back({QStringLiteral("load a `Lavorazioni` row (`caricaRiga`, 35 columns)"),
                 true,
                 [&a](int c) {
                     const auto r = a.caricaRiga(Foglio::Lavorazioni, c);
                     return r && r->has_value();
                 },
                 [&qt, &t](int c) {
                     QSqlQuery& q = qt.istruzione(t.caricaLav);
                     q.bindValue(0, c);
                     if (!q.exec() || !q.next())
                         return false;
                     std::array<std::optional<double>, 35> v;
                     for (int i = 0; i < int(v.size()); ++i)
                         if (const QVariant x = q.value(i); !x.isNull())
                             v[size_t(i)] = x.toDouble();
                     q.finish();
                     return v[0].has_value();
                 },
                 {},
                 QStringLiteral("bare Qt SQL, same statement prepared once")});
    o.push_back({QStringLiteral("find by code (`trovaPerCodice`)"),
                 true,
                 [&a](int c) {
                     const auto r = a.trovaPerCodice(c);
                     return r && r->has_value();
                 },
                 [=](int c) {
                     sqlite3_stmt* s = trovaCodice();
                     const Azzera azzera{s};
                     sqlite3_bind_int(s, 1, c);
                     return leggiModello(s);
                 },
                 {}});
    o.push_back({QStringLiteral("next free code (`prossimoCodice`)"),
                 true,
                 [&a, nuovo](int) {
                     const auto r = a.prossimoCodice();
                     return r && *r == nuovo;
                 },
                 [=](int) {
                     sqlite3_stmt* s = massimo();
                     const Azzera azzera{s};
                     return sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int64(s, 0) + 1 == nuovo;
                 },
                 {}});
    o.push_back({QStringLiteral("find by description (`trovaPerDescrizione`)"),
                 true,
                 [&a](int c) {
                     const auto r = a.trovaPerDescrizione(descrizione(c));
                     return r && r->has_value();
                 },
                 [=](int c) {
                     sqlite3_stmt* s = trovaDescr();
                     const Azzera azzera{s};
                     const QString d = descrizione(c);
                     sqlite3_bind_text16(s, 1, d.utf16(), int(d.size() * 2), SQLITE_TRANSIENT);
                     return leggiModello(s);
                 },
                 {}});
    o.push_back({QStringLiteral("read the parameter row (`leggiParametri`)"),
                 true,
                 [&a](int) {
                     const auto r = a.leggiParametri();
                     return r && r->has_value();
                 },
                 [&qt, &t](int) {
                     QSqlQuery& q = qt.istruzione(t.leggiPar);
                     if (!q.exec() || !q.next())
                         return false;
                     RigaParametri r;
                     r.codice = q.value(0).toInt();
                     for (int i = 0; i < NumeroParametri; ++i)
                         if (const QVariant x = q.value(i + 1); !x.isNull())
                             r.p[size_t(i)] = x.toDouble();
                     q.finish();
                     return true;
                 },
                 {},
                 QStringLiteral("bare Qt SQL, same statement prepared once")});
    // The writes: one transaction each, as the store makes them.
    const auto modello = [=, &n](int codice, const QString& d) {
        if (!n.esegui("BEGIN IMMEDIATE"))
            return false;
        sqlite3_stmt* s = aggiornaModello();
        sqlite3_bind_int(s, 1, codice);
        sqlite3_bind_text16(s, 2, d.utf16(), int(d.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 3, codice);
        bool ok = n.esegui(s);
        if (ok && sqlite3_changes(n.db()) == 0) {
            sqlite3_stmt* i = inserisciModello();
            sqlite3_bind_int(i, 1, codice);
            sqlite3_bind_text16(i, 2, d.utf16(), int(d.size() * 2), SQLITE_TRANSIENT);
            ok = n.esegui(i);
        }
        return n.esegui("COMMIT") && ok;
    };
    o.push_back({QStringLiteral("save an existing model (`salvaModello`)"),
                 false,
                 [&a](int c) {
                     const auto r = a.salvaModello(Modello{c, descrizione(c)});
                     return r && !*r;
                 },
                 [modello](int c) { return modello(c, descrizione(c)); },
                 {}});
    o.push_back({QStringLiteral("save a new model (`salvaModello`)"), false,
                 [&a, nuovo](int) {
                     const auto r = a.salvaModello(Modello{nuovo, descrizione(nuovo)});
                     return r && *r;
                 },
                 [modello, nuovo](int) { return modello(nuovo, descrizione(nuovo)); },
                 [&n, nuovo](int) {
                     sqlite3_stmt* s = n.istruzione(QStringLiteral("DELETE FROM Modello WHERE codice = ?"));
                     sqlite3_bind_int(s, 1, nuovo);
                     if (!n.esegui(s))
                         fallisci("togliere il modello nuovo", n.db());
                 }});
    o.push_back({QStringLiteral("delete a model with its rows (`eliminaModello`)"), false,
                 [&a](int c) {
                     const auto r = a.eliminaModello(c);
                     return r && *r;
                 },
                 [&n](int c) {
                     if (!n.esegui("BEGIN IMMEDIATE"))
                         return false;
                     sqlite3_stmt* s = n.istruzione(QStringLiteral("DELETE FROM Modello WHERE codice = ?"));
                     sqlite3_bind_int(s, 1, c);
                     bool ok = n.esegui(s) && sqlite3_changes(n.db()) == 1;
                     for (const char* tabella :
                          {"Costi", "Lavorazioni", "Materiali", "Totali", "Offerta", "Conferme"}) {
                         sqlite3_stmt* d = n.istruzione(
                             QStringLiteral("DELETE FROM %1 WHERE codice = ?").arg(QLatin1String(tabella)));
                         sqlite3_bind_int(d, 1, c);
                         ok = n.esegui(d) && ok;
                     }
                     return n.esegui("COMMIT") && ok;
                 },
                 [&n](int c) { rimetti(n, c); }});
    o.push_back(
        {QStringLiteral("store a `Lavorazioni` row (`salvaRiga`)"),
         false,
         [&a](int c) { return bool(a.salvaRiga(Foglio::Lavorazioni, c, riga(Foglio::Lavorazioni, c))); },
         [=, &n](int c) {
             const Riga r = riga(Foglio::Lavorazioni, c);
             if (!n.esegui("BEGIN IMMEDIATE"))
                 return false;
             sqlite3_stmt* s = salvaLav();
             sqlite3_bind_int(s, 1, c);
             for (int i = 0; i < colonneLav.size(); ++i) {
                 const std::optional<double> v = r.value(colonneLav[i]);
                 if (v)
                     sqlite3_bind_double(s, i + 2, *v);
                 else
                     sqlite3_bind_null(s, i + 2);
             }
             sqlite3_bind_int(s, int(colonneLav.size()) + 2, c);
             const bool ok = n.esegui(s) && sqlite3_changes(n.db()) == 1;
             return n.esegui("COMMIT") && ok;
         },
         {}});
    o.push_back({QStringLiteral("store the parameter row (`salvaParametri`)"),
                 false,
                 [&a](int c) {
                     RigaParametri r;
                     r.codice = c;
                     for (int i = 0; i < NumeroParametri; ++i)
                         r.p[size_t(i)] = c * 0.5 + i;
                     return bool(a.salvaParametri(r));
                 },
                 // The store keeps the rate history in the same transaction: the row in force is
                 // read, and each changed rate gets its row under the change's number.
                 [=, &n](int c) {
                     if (!n.esegui("BEGIN IMMEDIATE"))
                         return false;
                     sqlite3_stmt* l = leggiPar();
                     if (sqlite3_step(l) != SQLITE_ROW)
                         return false;
                     double prima[NumeroParametri];
                     for (int i = 0; i < NumeroParametri; ++i)
                         prima[i] = sqlite3_column_double(l, i + 1);
                     sqlite3_reset(l);
                     sqlite3_stmt* m = massimaModifica();
                     if (sqlite3_step(m) != SQLITE_ROW)
                         return false;
                     const int modifica = sqlite3_column_int(m, 0) + 1;
                     sqlite3_reset(m);
                     static const QByteArray data = QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8();
                     static const QByteArray utente = Archivio::utenteDiSistema().toUtf8();
                     for (int i = 0; i < NumeroParametri; ++i) {
                         const double dopo = c * 0.5 + i;
                         if (dopo == prima[i])
                             continue;
                         sqlite3_stmt* st = inserisciStoria();
                         sqlite3_bind_int(st, 1, modifica);
                         sqlite3_bind_text(st, 2, data.constData(), int(data.size()), SQLITE_STATIC);
                         sqlite3_bind_text(st, 3, utente.constData(), int(utente.size()), SQLITE_STATIC);
                         sqlite3_bind_int(st, 4, i + 1);
                         sqlite3_bind_double(st, 5, prima[i]);
                         sqlite3_bind_double(st, 6, dopo);
                         if (!n.esegui(st))
                             return false;
                     }
                     sqlite3_stmt* s = salvaPar();
                     sqlite3_bind_int(s, 1, c);
                     for (int i = 0; i < NumeroParametri; ++i)
                         sqlite3_bind_double(s, i + 2, c * 0.5 + i);
                     const bool ok = n.esegui(s) && sqlite3_changes(n.db()) == 1;
                     return n.esegui("COMMIT") && ok;
                 },
                 {}});
    return o;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int coppie = 15;
    const QStringList argomenti = app.arguments();
    for (qsizetype i = 1; i + 1 < argomenti.size(); i += 2)
        if (argomenti[i] == QLatin1String("--coppie"))
            coppie = qMax(1, argomenti[i + 1].toInt());
    const QList<int> elenco = misure();
    const QList<int> taglie = elenco.size() > 1 ? QList<int>{elenco.first(), elenco.last()} : elenco;
    const Testi testi;
    std::mt19937 caso(20240611);
    // The smallest register's figures, for the growth.
    std::map<QString, double> primi;
    bool mancato = false;
    for (int n : taglie) {
        const QString percorso = copiaDiLavoro(n, cartellaDati());
        auto aperto = Archivio::apri(percorso);
        if (!aperto) {
            std::fprintf(stderr, "%s\n", qPrintable(aperto.errore()));
            return 1;
        }
        std::unique_ptr<Archivio> archivio = std::move(aperto).valore();
        // The parameter row the sheets read, as a shop's register has it.
        RigaParametri parametri;
        for (int i = 0; i < NumeroParametri; ++i)
            parametri.p[size_t(i)] = 10.0 + i;
        if (!archivio->salvaParametri(parametri))
            fallisci("la riga dei parametri");
        {
            Nudo nudo(percorso);
            NudoQt nudoQt(percorso);
            for (const Operazione& o : operazioni(*archivio, nudo, nudoQt, testi, n)) {
                const Risultato r = misura(o, n, coppie, caso);
                const bool ultimo = n == taglie.last();
                if (!ultimo) {
                    primi[o.testo] = r.tempo.mediana();
                    continue;
                }
                QString crescita;
                if (taglie.size() > 1 && primi.count(o.testo))
                    crescita = QStringLiteral("; growth from %1 models %2×")
                                   .arg(migliaia(taglie.first()))
                                   .arg(r.tempo.mediana() / primi[o.testo], 0, 'f', 2);
                riga(QStringLiteral("Store: %1, median of %2 pairs").arg(o.testo).arg(coppie), migliaia(n),
                     durata(r.tempo.mediana()),
                     o.riferimento + QStringLiteral(": ") + durata(r.rif.mediana()) + crescita,
                     r.rapporto.rapporto(), QStringLiteral("≤ %1×").arg(RapportoMassimo, 0, 'f', 1),
                     r.rapporto.mediana() <= RapportoMassimo, &mancato);
            }
        }
        archivio.reset();
        QFile::remove(percorso);
    }
    return mancato ? 1 : 0;
}

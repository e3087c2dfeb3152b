// The register on a PostgreSQL server: each store operation beside a bare libpq program doing
// the same statement round trips on the same server, in the same run, and the start-up (the
// register opened and its list of models read) beside a bare libpq read of Modello. The server
// is the one OFFERTIX_PROVA_PG names (bench/esegui.sh starts a throw-away one); its register
// is filled with OFFERTIX_BENCH_MODELLI models (the largest of the list; 100,000 by default),
// each with its four sheet rows.
//
// Each figure pairs the two sides: the product's operation and the bare one alternate, on the
// same random codes, so both meet the same load; the figure is each side's median over
// OFFERTIX_BENCH_COPPIE pairs (2,000 by default; 15 for the start-up). Prints one Markdown row per
// operation and exits with 1 when one misses its target (≤ 2×).

#include "bench/registrogrande.h"
#include "store/archivio.h"
#include "store/caricamento.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <random>
#include <string>
#include <vector>

using namespace offertix;

namespace {

constexpr Foglio Fogli[] = {Foglio::Costi, Foglio::Lavorazioni, Foglio::Materiali, Foglio::Totali};

int modelli() {
    int n = 0;
    for (const QByteArray& v : qgetenv("OFFERTIX_BENCH_MODELLI").split(','))
        n = std::max(n, v.toInt());
    return n > 0 ? n : 100000;
}

int coppie(int predefinite) {
    const int n = qEnvironmentVariableIntValue("OFFERTIX_BENCH_COPPIE");
    return n > 0 ? n : predefinite;
}

[[noreturn]] void fallisci(const QString& motivo) {
    std::fprintf(stderr, "bench_server: %s\n", qPrintable(motivo));
    std::exit(2);
}

QString stringa(const QString& schema) {
    return qEnvironmentVariable("OFFERTIX_PROVA_PG") +
           QStringLiteral(" options='-c search_path=%1'").arg(schema);
}

// A schema of its own, filled once through the store's bulk load.
void riempi(const QString& schema, int n) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("prepara"));
        db.setConnectOptions(qEnvironmentVariable("OFFERTIX_PROVA_PG"));
        if (!db.open())
            fallisci(QStringLiteral("il server non risponde"));
        QSqlQuery q(db);
        q.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        if (!q.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema)))
            fallisci(QStringLiteral("lo schema non si può creare"));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("prepara"));
    if (auto a = Archivio::apriServer(stringa(schema), QStringLiteral("banco")); !a)
        fallisci(a.errore());
    auto c = Caricamento::apriServer(stringa(schema));
    if (!c)
        fallisci(c.errore());
    for (int codice = 1; codice <= n; ++codice) {
        if (auto e = (*c)->aggiungiModello({codice, banco::descrizione(codice)}); !e)
            fallisci(e.errore());
        for (Foglio f : Fogli) {
            const Riga r = banco::riga(f, codice);
            std::vector<std::optional<double>> valori;
            for (const QString& colonna : Archivio::colonne(f))
                valori.push_back(r.value(colonna));
            if (auto e = (*c)->aggiungiRiga(f, codice, valori); !e)
                fallisci(e.errore());
        }
    }
    if (auto e = (*c)->concludi(); !e)
        fallisci(e.errore());
}

// The bare client: libpq, statements prepared once, text results.
class Nudo {
public:
    explicit Nudo(const QString& conninfo) : m_c(PQconnectdb(conninfo.toUtf8().constData())) {
        if (PQstatus(m_c) != CONNECTION_OK)
            fallisci(QString::fromUtf8(PQerrorMessage(m_c)));
    }
    ~Nudo() { PQfinish(m_c); }
    void prepara(const char* nome, const std::string& sql, int parametri) {
        PGresult* r = PQprepare(m_c, nome, sql.c_str(), parametri, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            fallisci(QString::fromUtf8(PQerrorMessage(m_c)));
        PQclear(r);
    }
    // Runs a prepared statement and reads every value of its rows.
    size_t esegui(const char* nome, const std::vector<std::string>& valori) {
        std::vector<const char*> p;
        for (const std::string& v : valori)
            p.push_back(v.c_str());
        PGresult* r = PQexecPrepared(m_c, nome, int(p.size()), p.data(), nullptr, nullptr, 0);
        const ExecStatusType s = PQresultStatus(r);
        if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK)
            fallisci(QString::fromUtf8(PQerrorMessage(m_c)));
        size_t letti = 0;
        for (int i = 0; i < PQntuples(r); ++i)
            for (int j = 0; j < PQnfields(r); ++j)
                letti += size_t(PQgetlength(r, i, j)) + (PQgetisnull(r, i, j) ? 0 : 1);
        PQclear(r);
        return letti;
    }
    void comando(const char* sql) {
        PGresult* r = PQexec(m_c, sql);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            fallisci(QString::fromUtf8(PQerrorMessage(m_c)));
        PQclear(r);
    }

private:
    PGconn* m_c;
};

std::string colonne(Foglio f) {
    return Archivio::colonne(f).join(QStringLiteral(", ")).toStdString();
}

std::string assegnazioni(Foglio f) {
    std::string s;
    int i = 2;
    for (const QString& c : Archivio::colonne(f))
        s += (s.empty() ? "" : ", ") + c.toStdString() + " = $" + std::to_string(i++);
    return s;
}

std::vector<std::string> valoriRiga(Foglio f, int codice) {
    std::vector<std::string> v{std::to_string(codice)};
    const Riga r = banco::riga(f, codice);
    for (const QString& c : Archivio::colonne(f))
        v.push_back(QString::number(*r.value(c), 'g', 17).toStdString());
    return v;
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Coppia {
    const char* nome;
    std::function<void(int codice)> prodotto, nudo;
    std::function<void(int codice)> dopo = {}; // untimed, after the product's turn
};

bool riga(const QString& nome, double prodotto, double nudo) {
    const double rapporto = nudo > 0 ? prodotto / nudo : 0;
    const bool ok = rapporto <= 2.0;
    const auto tempo = [](double s) {
        return s >= 1e-3 ? QStringLiteral("%1 ms").arg(s * 1e3, 0, 'f', 2)
                         : QStringLiteral("%1 µs").arg(s * 1e6, 0, 'f', 1);
    };
    std::printf("| %s | %s | %s | %.2f× | ≤ 2× | %s |\n", qPrintable(nome), qPrintable(tempo(prodotto)),
                qPrintable(tempo(nudo)), rapporto, ok ? "ok" : "MISSED");
    std::fflush(stdout);
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("OFFERTIX_PROVA_PG"))
        fallisci(
            QStringLiteral("OFFERTIX_PROVA_PG non è impostata (bench/esegui.sh avvia un server di prova)"));
    const int n = modelli();
    const QString schema = QStringLiteral("banco_%1").arg(n);
    std::fprintf(stderr, "bench_server: riempio il registro sul server con %d modelli...\n", n);
    riempi(schema, n);
    const QString conninfo = stringa(schema);
    const QString gruppo = QLocale(QLocale::English).toString(n);

    auto aperto = Archivio::apriServer(conninfo, QStringLiteral("banco"));
    if (!aperto)
        fallisci(aperto.errore());
    Archivio& a = **aperto;
    Nudo nudo(conninfo);
    const auto verifica = [](bool ok, const char* cosa) {
        if (!ok)
            fallisci(QString::fromLatin1(cosa));
    };
    nudo.prepara("codice", "SELECT codice, descr FROM Modello WHERE codice = $1 ORDER BY ordine LIMIT 1", 1);
    nudo.prepara("descr", "SELECT codice, descr FROM Modello WHERE descr = $1 ORDER BY ordine LIMIT 1", 1);
    nudo.prepara("massimo", "SELECT MAX(codice) FROM Modello", 0);
    nudo.prepara("riga",
                 "SELECT " + colonne(Foglio::Lavorazioni) +
                     " FROM Lavorazioni WHERE codice = $1 ORDER BY ordine LIMIT 1",
                 1);
    nudo.prepara("aggiornaRiga",
                 "UPDATE Lavorazioni SET codice = $1, " + assegnazioni(Foglio::Lavorazioni) +
                     " WHERE codice = $1",
                 1 + int(Archivio::colonne(Foglio::Lavorazioni).size()));
    nudo.prepara("rinomina", "UPDATE Modello SET codice = $1, descr = $2 WHERE codice = $1", 2);
    {
        std::string p = "SELECT codice";
        for (int i = 1; i <= NumeroParametri; ++i)
            p += ", p" + std::to_string(i);
        nudo.prepara("parametri", p + " FROM Parametri ORDER BY ordine LIMIT 1", 0);
    }
    nudo.prepara("aggiungi",
                 "INSERT INTO Modello (codice, descr) VALUES ($1, $2) ON CONFLICT (codice) DO NOTHING", 2);
    nudo.prepara("togliModello", "DELETE FROM Modello WHERE codice = $1", 1);
    for (const char* t : {"Costi", "Lavorazioni", "Materiali", "Totali", "Offerta", "Conferme"})
        nudo.prepara(t, std::string("DELETE FROM ") + t + " WHERE codice = $1", 1);
    {
        RigaParametri p{0, {}};
        for (size_t i = 0; i < p.p.size(); ++i)
            p.p[i] = double(i) + 0.5;
        if (auto e = a.salvaParametri(p); !e)
            fallisci(e.errore());
    }
    // Puts back, untimed, a model a timed deletion removed: its row and its four sheet rows.
    const auto rimetti = [&](int c) {
        verifica(a.aggiungiModello({c, banco::descrizione(c)}).ok(), "rimetti");
        for (Foglio f : Fogli)
            verifica(a.salvaRiga(f, c, banco::riga(f, c)).ok(), "rimetti riga");
    };
    const auto eliminaNudo = [&](int c) {
        nudo.comando("BEGIN");
        nudo.esegui("togliModello", {std::to_string(c)});
        for (const char* t : {"Costi", "Lavorazioni", "Materiali", "Totali", "Offerta", "Conferme"})
            nudo.esegui(t, {std::to_string(c)});
        nudo.comando("COMMIT");
    };

    std::mt19937 caso(20261218);
    const auto codiceACaso = [&] { return std::uniform_int_distribution<int>(1, n)(caso); };
    const QList<Coppia> operazioni = {
        {"trovaPerCodice", [&](int c) { verifica(a.trovaPerCodice(c).ok(), "trovaPerCodice"); },
         [&](int c) { nudo.esegui("codice", {std::to_string(c)}); }},
        {"trovaPerDescrizione",
         [&](int c) { verifica(a.trovaPerDescrizione(banco::descrizione(c)).ok(), "trovaPerDescrizione"); },
         [&](int c) { nudo.esegui("descr", {banco::descrizione(c).toStdString()}); }},
        {"prossimoCodice", [&](int) { verifica(a.prossimoCodice().ok(), "prossimoCodice"); },
         [&](int) { nudo.esegui("massimo", {}); }},
        {"caricaRiga", [&](int c) { verifica(a.caricaRiga(Foglio::Lavorazioni, c).ok(), "caricaRiga"); },
         [&](int c) { nudo.esegui("riga", {std::to_string(c)}); }},
        // A write is BEGIN, the statement, COMMIT on both sides.
        {"salvaRiga",
         [&](int c) {
             verifica(a.salvaRiga(Foglio::Lavorazioni, c, banco::riga(Foglio::Lavorazioni, c)).ok(),
                      "salvaRiga");
         },
         [&](int c) {
             nudo.comando("BEGIN");
             nudo.esegui("aggiornaRiga", valoriRiga(Foglio::Lavorazioni, c));
             nudo.comando("COMMIT");
         }},
        {"salvaModello (rinomina)",
         [&](int c) {
             verifica(a.salvaModello({c, banco::descrizione(c)}).ok(), "salvaModello");
         },
         [&](int c) {
             nudo.comando("BEGIN");
             nudo.esegui("rinomina", {std::to_string(c), banco::descrizione(c).toStdString()});
             nudo.comando("COMMIT");
         }},
        {"leggiParametri", [&](int) { verifica(a.leggiParametri().ok(), "leggiParametri"); },
         [&](int) { nudo.esegui("parametri", {}); }},
        // A new model at a code past the register's, taken away again untimed.
        {"aggiungiModello",
         [&](int) {
             verifica(a.aggiungiModello({n + 1, banco::descrizione(n + 1)}).ok(), "aggiungiModello");
         },
         [&](int) {
             nudo.comando("BEGIN");
             nudo.esegui("aggiungi", {std::to_string(n + 1), banco::descrizione(n + 1).toStdString()});
             nudo.comando("COMMIT");
         },
         [&](int) { eliminaNudo(n + 1); }},
        // The model with its row in every per-model table, put back untimed.
        {"eliminaModello", [&](int c) { verifica(a.eliminaModello(c).ok(), "eliminaModello"); }, eliminaNudo,
         rimetti},
    };

    bool tutti = true;
    std::printf("| Figure (server, %s models) | Offertix | bare libpq | ratio | target | |\n",
                qPrintable(gruppo));
    std::printf("|---|--:|--:|--:|---|---|\n");
    const int quante = coppie(2000);
    for (const Coppia& op : operazioni) {
        std::vector<double> tp, tn;
        QElapsedTimer t;
        for (int i = 0; i < quante; ++i) {
            const int codice = codiceACaso();
            // Which side goes first alternates too.
            for (int lato = 0; lato < 2; ++lato) {
                const bool prodotto = (lato == 0) == (i % 2 == 0);
                t.start();
                (prodotto ? op.prodotto : op.nudo)(codice);
                (prodotto ? tp : tn).push_back(double(t.nsecsElapsed()) / 1e9);
                if (op.dopo)
                    op.dopo(codice);
            }
        }
        tutti = riga(QString::fromLatin1(op.nome), mediana(tp), mediana(tn)) && tutti;
    }

    // Start-up: the register opened as the program opens it (tables checked, the look for old
    // summaries left for the first read of revisions or write) and its list read, beside a bare
    // connection and a read of Modello in table order.
    aperto = Esito<std::unique_ptr<Archivio>>(Errore{});
    std::vector<double> tp, tn;
    QElapsedTimer t;
    for (int i = 0; i < coppie(15) && i < 50; ++i) {
        for (int lato = 0; lato < 2; ++lato) {
            const bool prodotto = (lato == 0) == (i % 2 == 0);
            t.start();
            if (prodotto) {
                auto b = Archivio::apriServer(conninfo, QStringLiteral("banco"), Archivio::Verifica::InDisparte);
                verifica(b.ok(), "apertura");
                const auto elenco = (*b)->modelli();
                verifica(elenco.ok() && elenco->size() == n, "elenco");
                tp.push_back(double(t.nsecsElapsed()) / 1e9);
            } else {
                Nudo c(conninfo);
                c.prepara("tutti", "SELECT codice, descr FROM Modello ORDER BY ordine", 0);
                verifica(c.esegui("tutti", {}) > 0, "lettura nuda");
                tn.push_back(double(t.nsecsElapsed()) / 1e9);
            }
        }
    }
    tutti = riga(QStringLiteral("start-up: register opened and its list read"), mediana(tp), mediana(tn)) &&
            tutti;
    return tutti ? 0 : 1;
}

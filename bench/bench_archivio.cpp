// Each store operation as the register grows: 1,000, 10,000 and 100,000 models, each with its
// four sheet rows. Every operation works on a random model of the register; the ones that
// change it put it back outside the timed part, so the register keeps its size.

#include "bench/registrogrande.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <sqlite3.h>

using namespace offertix;

namespace {

QList<int> misure() {
    QList<int> elenco;
    for (const QByteArray& n : qgetenv("OFFERTIX_BENCH_MODELLI").split(','))
        if (n.toInt() > 0)
            elenco << n.toInt();
    return elenco.isEmpty() ? QList<int>{1000, 10000, 100000} : elenco;
}

// One working copy of a register, opened through the product's store, plus a plain connection
// that puts back what a timed operation removed.
struct Banco {
    int modelli = 0;
    QString percorso;
    std::unique_ptr<Archivio> archivio;
    std::mt19937 caso{20240611};

    ~Banco() {
        archivio.reset();
        if (QSqlDatabase::contains(connessione()))
            QSqlDatabase::removeDatabase(connessione());
    }

    QString connessione() const { return QStringLiteral("banco-ripristino-%1").arg(modelli); }

    int codiceACaso() { return std::uniform_int_distribution<int>(1, modelli)(caso); }

    // The model and its four rows, as the register holds them, in one transaction.
    bool ripristina(int codice) {
        const QString nome = connessione();
        bool ok = true;
        {
            QSqlDatabase db = QSqlDatabase::contains(nome)
                                  ? QSqlDatabase::database(nome)
                                  : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
            if (!db.isOpen()) {
                db.setDatabaseName(percorso);
                ok = db.open();
            }
            ok = ok && db.transaction();
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO Modello (codice, descr) VALUES (?, ?)"));
            q.addBindValue(codice);
            q.addBindValue(banco::descrizione(codice));
            ok = ok && q.exec();
            for (Foglio f : {Foglio::Costi, Foglio::Lavorazioni, Foglio::Materiali, Foglio::Totali}) {
                const QStringList colonne = Archivio::colonne(f);
                const Riga r = banco::riga(f, codice);
                const QStringList segnaposti(colonne.size() + 1, QStringLiteral("?"));
                q.prepare(QStringLiteral("INSERT INTO %1 (codice, %2) VALUES (%3)")
                              .arg(Archivio::nomeTabella(f), colonne.join(QStringLiteral(", ")),
                                   segnaposti.join(QStringLiteral(", "))));
                q.addBindValue(codice);
                for (const QString& c : colonne)
                    q.addBindValue(*r.value(c));
                ok = ok && q.exec();
            }
            ok = ok && db.commit();
            if (!ok)
                db.rollback();
        }
        return ok;
    }
};

std::unique_ptr<Banco> prepara(int modelli) {
    auto b = std::make_unique<Banco>();
    b->modelli = modelli;
    b->percorso = banco::copiaDiLavoro(modelli, banco::cartellaDati());
    auto archivio = Archivio::apri(b->percorso);
    if (!archivio) {
        std::fprintf(stderr, "%s\n", qPrintable(archivio.errore()));
        std::exit(2);
    }
    b->archivio = std::move(archivio).valore();
    return b;
}

template <class T> bool fallito(benchmark::State& s, const Esito<T>& esito) {
    if (esito)
        return false;
    s.SkipWithError(qPrintable(esito.errore()));
    return true;
}

void salvaNuovo(benchmark::State& s, Banco* b) {
    const int codice = b->modelli + 1;
    for (auto _ : s) {
        const auto aggiunto = b->archivio->salvaModello(Modello{codice, banco::descrizione(codice)});
        if (fallito(s, aggiunto))
            break;
        s.PauseTiming();
        const auto tolto = b->archivio->eliminaModello(codice);
        if (!*aggiunto || fallito(s, tolto)) {
            s.SkipWithError("il modello nuovo non è stato aggiunto");
            break;
        }
        s.ResumeTiming();
    }
}

void salvaRinomina(benchmark::State& s, Banco* b) {
    for (auto _ : s) {
        s.PauseTiming();
        const int codice = b->codiceACaso();
        s.ResumeTiming();
        const auto aggiunto = b->archivio->salvaModello(Modello{codice, banco::descrizione(codice)});
        if (fallito(s, aggiunto))
            break;
        if (*aggiunto) {
            s.SkipWithError("un modello del registro è stato aggiunto di nuovo");
            break;
        }
    }
}

void trovaCodice(benchmark::State& s, Banco* b) {
    for (auto _ : s) {
        const int codice = b->codiceACaso();
        const auto trovato = b->archivio->trovaPerCodice(codice);
        if (fallito(s, trovato) || !trovato->has_value()) {
            s.SkipWithError("modello non trovato per codice");
            break;
        }
    }
}

void trovaDescrizione(benchmark::State& s, Banco* b) {
    for (auto _ : s) {
        s.PauseTiming();
        const int codice = b->codiceACaso();
        const QString descr = banco::descrizione(codice);
        s.ResumeTiming();
        const auto trovato = b->archivio->trovaPerDescrizione(descr);
        if (fallito(s, trovato) || !trovato->has_value() || (*trovato)->codice != codice) {
            s.SkipWithError("modello non trovato per descrizione");
            break;
        }
    }
}

void elimina(benchmark::State& s, Banco* b) {
    for (auto _ : s) {
        s.PauseTiming();
        const int codice = b->codiceACaso();
        s.ResumeTiming();
        const auto eliminato = b->archivio->eliminaModello(codice);
        s.PauseTiming();
        if (fallito(s, eliminato) || !*eliminato) {
            s.SkipWithError("modello non eliminato");
            break;
        }
        if (!b->ripristina(codice)) {
            s.SkipWithError("il modello eliminato non si può rimettere");
            break;
        }
        s.ResumeTiming();
    }
}

void salvaRiga(benchmark::State& s, Banco* b) {
    for (auto _ : s) {
        s.PauseTiming();
        const int codice = b->codiceACaso();
        const Riga riga = banco::riga(Foglio::Lavorazioni, codice);
        s.ResumeTiming();
        if (fallito(s, b->archivio->salvaRiga(Foglio::Lavorazioni, codice, riga)))
            break;
    }
}

void caricaRiga(benchmark::State& s, Banco* b) {
    for (auto _ : s) {
        const int codice = b->codiceACaso();
        const auto riga = b->archivio->caricaRiga(Foglio::Lavorazioni, codice);
        if (fallito(s, riga) || !riga->has_value()) {
            s.SkipWithError("riga di Lavorazioni non trovata");
            break;
        }
    }
}

void prossimo(benchmark::State& s, Banco* b) {
    for (auto _ : s) {
        const auto codice = b->archivio->prossimoCodice();
        if (fallito(s, codice) || *codice != b->modelli + 1) {
            s.SkipWithError("prossimo codice sbagliato");
            break;
        }
    }
}

// What a search without an index costs at least: every row of Modello read through
// the SQLite C API on an open connection, each description compared with the one sought.
void scansione(benchmark::State& s, Banco* b) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(b->percorso.toLocal8Bit().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        s.SkipWithError("sqlite3_open_v2");
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT codice, descr FROM Modello", -1, &q, nullptr);
    for (auto _ : s) {
        s.PauseTiming();
        const std::u16string cercata = banco::descrizione(b->codiceACaso()).toStdU16String();
        s.ResumeTiming();
        int trovate = 0;
        while (sqlite3_step(q) == SQLITE_ROW) {
            const auto* testo = static_cast<const char16_t*>(sqlite3_column_text16(q, 1));
            const size_t lunghezza = size_t(sqlite3_column_bytes16(q, 1)) / sizeof(char16_t);
            if (testo && std::u16string_view(testo, lunghezza) == cercata)
                ++trovate;
        }
        sqlite3_reset(q);
        if (trovate != 1) {
            s.SkipWithError("la scansione non ha trovato la descrizione");
            break;
        }
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::vector<std::unique_ptr<Banco>> banchi;
    for (int n : misure()) {
        Banco* b = banchi.emplace_back(prepara(n)).get();
        const std::string m = std::to_string(n);
        const auto registra = [&](const std::string& nome, void (*misura)(benchmark::State&, Banco*)) {
            benchmark::RegisterBenchmark((nome + '/' + m).c_str(), misura, b)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        };
        registra("Archivio/salvaModello nuovo", salvaNuovo);
        registra("Archivio/salvaModello esistente", salvaRinomina);
        registra("Archivio/trovaPerCodice", trovaCodice);
        registra("Archivio/trovaPerDescrizione", trovaDescrizione);
        registra("Archivio/eliminaModello", elimina);
        registra("Archivio/salvaRiga Lavorazioni", salvaRiga);
        registra("Archivio/caricaRiga Lavorazioni", caricaRiga);
        registra("Archivio/prossimoCodice", prossimo);
        registra("Archivio/scansione SQLite", scansione);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    banchi.clear();
    return 0;
}

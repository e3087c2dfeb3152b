// "Effetto delle tariffe" on a large register: every model confirmed under one set of rates,
// then one rate changed that every model's calculation uses, so that every model is computed
// again and listed (the worst case). The window's whole listing, from the call to the last row
// shown, beside the bare reads and arithmetic of the same rows: the same statement stepped
// through SQLite's C API into the calculation's input and the sheets' calculations run once per
// model at the new rates, the least that tells whether a model moves. Pairs in turn, which goes
// first alternating; the row gives the median of the pairs' ratios.
//   bench_tariffe [--coppie N] [--modelli N]

#include "bench/coppie.h"
#include "bench/registrogrande.h"
#include "core/parametri.h"
#include "rates/frmeffettotariffe.h"
#include "rates/modelloeffetto.h"
#include "rates/ricalcolo.h"
#include "store/archivio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <sqlite3.h>

using namespace offertix;
using namespace offertix::banco;

namespace {

[[noreturn]] void fallisci(const char* cosa) {
    std::fprintf(stderr, "bench_tariffe: %s\n", cosa);
    std::exit(2);
}

// The statement the program reads the last revisions with, as its store writes it.
QString selezione(QStringList& parti) {
    QStringList colonne{QStringLiteral("r.codice"), QStringLiteral("r.revisione")};
    for (const QString& c : Archivio::colonne(Foglio::Totali))
        colonne << QStringLiteral("r.") + c;
    QString join;
    const std::pair<const char*, Foglio> fogli[] = {
        {"l", Foglio::Lavorazioni}, {"a", Foglio::Materiali}, {"c", Foglio::Costi}};
    const char* tabelle[] = {"RevLavorazioni", "RevMateriali", "RevCosti", "RevParametri"};
    for (int i = 0; i < 4; ++i) {
        const QString alias = i < 3 ? QLatin1String(fogli[i].first) : QStringLiteral("p");
        QStringList nomi;
        if (i < 3)
            nomi = Archivio::colonne(fogli[i].second);
        else
            for (int n = 1; n <= NumeroParametri; ++n)
                nomi << QStringLiteral("p%1").arg(n);
        for (const QString& c : nomi) {
            colonne << alias + QLatin1Char('.') + c;
            parti << c;
        }
        parti << QString(); // the end of a table's columns
        join += QStringLiteral(" LEFT JOIN %1 %2 ON %2.codice = r.codice AND %2.revisione = r.revisione")
                    .arg(QLatin1String(tabelle[i]), alias);
    }
    return QStringLiteral(
               "SELECT %1 FROM Revisioni r JOIN Modello m ON m.codice = r.codice LEFT JOIN Offerta f "
               "ON f.codice = r.codice%2 WHERE r.revisione = (SELECT MAX(x.revisione) FROM Revisioni x "
               "WHERE x.codice = r.codice) ORDER BY r.codice")
        .arg(colonne.join(QStringLiteral(", ")), join);
}

std::optional<double> numero(sqlite3_stmt* s, int i) {
    return sqlite3_column_type(s, i) == SQLITE_NULL ? std::nullopt
                                                    : std::optional<double>(sqlite3_column_double(s, i));
}

// The bare listing: how many models move.
int nudo(const QString& percorso, const RigaParametri& tariffe) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(percorso).constData(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        fallisci("sqlite3_open_v2");
    QStringList parti;
    const QByteArray sql = selezione(parti).toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
        fallisci(sqlite3_errmsg(db));
    const QStringList totali = Archivio::colonne(Foglio::Totali);
    int elencati = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        CopiaRevisione copia;
        int colonna = 2;
        const std::optional<double> totale = numero(s, colonna + 10);
        colonna += int(totali.size());
        std::optional<Riga>* fogli[] = {&copia.lavorazioni, &copia.materiali, &copia.costi};
        int tabella = 0;
        Riga r;
        RigaParametri p;
        for (const QString& c : parti) {
            if (c.isEmpty()) {
                if (tabella < 3)
                    *fogli[tabella] = std::move(r);
                r = Riga();
                ++tabella;
                continue;
            }
            if (tabella < 3)
                r.insert(c, numero(s, colonna));
            else
                p.p[size_t(c.mid(1).toInt() - 1)] = numero(s, colonna);
            ++colonna;
        }
        copia.parametri = p;
        if (Ricalcolo::totale(copia, tariffe) != totale)
            ++elencati;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return elencati;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int coppie = 15;
    int modelli = 100000;
    const QStringList argomenti = app.arguments();
    for (qsizetype i = 1; i + 1 < argomenti.size(); i += 2) {
        if (argomenti[i] == QLatin1String("--coppie"))
            coppie = qMax(1, argomenti[i + 1].toInt());
        if (argomenti[i] == QLatin1String("--modelli"))
            modelli = qMax(1, argomenti[i + 1].toInt());
    }
    const QString percorso = copiaDiLavoro(modelli, cartellaDati());
    const RigaParametri prima = Parametri::predefiniti();
    {
        // The rates every model was confirmed under, before the program first opens the file: its
        // opening gives each summary its first revision, with them frozen beside it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tariffe"));
        db.setDatabaseName(percorso);
        if (!db.open())
            fallisci("apertura");
        QSqlQuery q(db);
        // Other benchmarks open the shared register with the program, whose opening already gave
        // every summary its first revision, then with no rates to freeze: those revisions go, so
        // that this opening makes them again beside the rates stored here.
        for (const char* t : {"Revisioni", "RevLavorazioni", "RevMateriali", "RevCosti", "RevParametri",
                              "Consuntivi", "RevOrigine", "StoriaParametri"})
            if (!q.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(t))))
                fallisci("le revisioni di prima");
        QStringList colonne, segnaposti;
        for (int n = 1; n <= NumeroParametri; ++n) {
            colonne << QStringLiteral("p%1").arg(n);
            segnaposti << QStringLiteral("?");
        }
        q.prepare(QStringLiteral("INSERT INTO Parametri (codice, %1) VALUES (0, %2)")
                      .arg(colonne.join(QStringLiteral(", ")), segnaposti.join(QStringLiteral(", "))));
        for (const auto& p : prima.p)
            q.addBindValue(*p);
        if (!q.exec())
            fallisci("la riga dei parametri");
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tariffe"));
    auto aperto = Archivio::apri(percorso);
    if (!aperto)
        fallisci(qPrintable(aperto.errore()));
    std::unique_ptr<Archivio> archivio = std::move(aperto).valore();
    RigaParametri dopo = prima;
    dopo.p[20] = 42.5; // the design rate: every model has design hours
    if (!archivio->salvaParametri(dopo))
        fallisci("la tariffa cambiata");

    MessaggiMuti messaggi;
    frmEffettoTariffe finestra(*archivio, messaggi);
    mostraDipinta(finestra);
    Serie programma, riferimento, rapporto, primeRighe;
    int elencatiProgramma = 0, elencatiNudo = 0;
    for (int i = -1; i < coppie; ++i) {
        double tp = 0, tr = 0;
        const auto misuraProgramma = [&] {
            QElapsedTimer t;
            t.start();
            // When the window first shows rows: the listing has appeared, and goes on filling.
            double prime = -1;
            const auto connessione =
                QObject::connect(&finestra.modello(), &QAbstractItemModel::rowsInserted, [&] {
                    if (prime < 0)
                        prime = double(t.nsecsElapsed()) / 1e9;
                });
            if (!finestra.elenca(std::nullopt))
                fallisci("elenco");
            tp = double(t.nsecsElapsed()) / 1e9;
            QObject::disconnect(connessione);
            if (i >= 0)
                primeRighe << prime;
            elencatiProgramma = finestra.modello().rowCount();
        };
        const auto misuraNudo = [&] {
            QElapsedTimer t;
            t.start();
            elencatiNudo = nudo(percorso, dopo);
            tr = double(t.nsecsElapsed()) / 1e9;
        };
        if (i % 2 == 0) {
            misuraProgramma();
            misuraNudo();
        } else {
            misuraNudo();
            misuraProgramma();
        }
        if (i < 0)
            continue; // a first pair warms the caches
        programma << tp;
        riferimento << tr;
        rapporto << tp / tr;
    }
    // Timings of a listing that is not the reference's would compare different work.
    if (elencatiProgramma != elencatiNudo || elencatiProgramma != modelli) {
        std::fprintf(stderr, "bench_tariffe: elencati %d dal programma, %d dal riferimento, su %d\n",
                     elencatiProgramma, elencatiNudo, modelli);
        return 1;
    }
    bool mancato = false;
    riga(QStringLiteral("Effetto delle tariffe: the first rows shown, median of %1 listings").arg(coppie),
         migliaia(modelli), durata(primeRighe.mediana()), QStringLiteral("–"), QStringLiteral("–"),
         QStringLiteral("< 2 s"), primeRighe.mediana() < 2.0, &mancato);
    riga(QStringLiteral(
             "Effetto delle tariffe: every model moved, the whole listing in its window, median of %1 pairs")
             .arg(coppie),
         migliaia(modelli), durata(programma.mediana()),
         QStringLiteral("bare SQLite reads of the same rows + one recomputation each: %1")
             .arg(durata(riferimento.mediana())),
         rapporto.rapporto(), QStringLiteral("≤ 2×"), rapporto.mediana() <= 2.0, &mancato);
    return mancato ? 1 : 0;
}

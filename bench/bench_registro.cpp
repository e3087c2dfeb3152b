// Start-up with a large register: opening the file and filling frmMain's two lists, beside a
// bare scan of Modello through the SQLite C API; and showing the main window with its lists
// filled, beside showing a bare QWidget of the same size.

#include "app/frmmain.h"
#include "bench/registrogrande.h"
#include "core/statopreventivo.h"

#include <QApplication>
#include <QComboBox>
#include <benchmark/benchmark.h>
#include <memory>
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

std::unique_ptr<Archivio> apri(benchmark::State& s, const QString& percorso) {
    auto archivio = Archivio::apri(percorso);
    if (!archivio) {
        s.SkipWithError(qPrintable(archivio.errore()));
        return nullptr;
    }
    return std::move(archivio).valore();
}

// Archivio::apri and the construction of frmMain, which fills both lists (CaricaTutto).
void avvio(benchmark::State& s, const QString& percorso, int modelli) {
    for (auto _ : s) {
        auto archivio = apri(s, percorso);
        if (!archivio)
            break;
        StatoPreventivo stato;
        banco::MessaggiMuti messaggi;
        auto finestra = std::make_unique<frmMain>(*archivio, stato, messaggi);
        s.PauseTiming();
        const int voci = finestra->findChild<QComboBox*>(QStringLiteral("cboDescr"))->count();
        if (voci != modelli || messaggi.avvisi != 0) {
            s.SkipWithError("le liste non contengono tutti i modelli");
            break;
        }
        finestra.reset();
        archivio.reset();
        s.ResumeTiming();
    }
    s.counters["modelli"] = modelli;
}

// Archivio::apri and Archivio::modelli alone: the share of the start-up that is the store's.
void lettura(benchmark::State& s, const QString& percorso, int modelli) {
    for (auto _ : s) {
        auto archivio = apri(s, percorso);
        if (!archivio)
            break;
        const auto elenco = archivio->modelli();
        if (!elenco || elenco->size() != modelli) {
            s.SkipWithError("modelli() non ha letto tutti i modelli");
            break;
        }
        benchmark::DoNotOptimize(elenco->constData());
    }
    s.counters["modelli"] = modelli;
}

// The physical floor of the same work: open the file, walk every row of Modello, touch its
// code and its description as the file stores it (UTF-8 or UTF-16, no conversion), close.
void scansione(benchmark::State& s, const QString& percorso, int modelli) {
    const QByteArray file = percorso.toLocal8Bit();
    for (auto _ : s) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            s.SkipWithError("sqlite3_open_v2");
            sqlite3_close(db);
            break;
        }
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA encoding", -1, &q, nullptr);
        const bool utf16 =
            sqlite3_step(q) == SQLITE_ROW &&
            qstrncmp(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "UTF-16", 6) == 0;
        sqlite3_finalize(q);
        sqlite3_prepare_v2(db, "SELECT codice, descr FROM Modello ORDER BY rowid", -1, &q, nullptr);
        int righe = 0;
        qint64 somma = 0;
        while (sqlite3_step(q) == SQLITE_ROW) {
            somma += sqlite3_column_int(q, 0);
            if (utf16) {
                const auto* testo = static_cast<const char16_t*>(sqlite3_column_text16(q, 1));
                somma += sqlite3_column_bytes16(q, 1) + (testo ? testo[0] : 0);
            } else {
                const unsigned char* testo = sqlite3_column_text(q, 1);
                somma += sqlite3_column_bytes(q, 1) + (testo ? testo[0] : 0);
            }
            ++righe;
        }
        benchmark::DoNotOptimize(somma);
        sqlite3_finalize(q);
        sqlite3_close(db);
        if (righe != modelli) {
            s.SkipWithError("la scansione non ha letto tutti i modelli");
            break;
        }
    }
    s.counters["modelli"] = modelli;
}

// The first show of a main window whose lists are filled, until it has been painted.
void finestraPiena(benchmark::State& s, const QString& percorso, int modelli) {
    auto archivio = apri(s, percorso);
    if (!archivio)
        return;
    for (auto _ : s) {
        s.PauseTiming();
        StatoPreventivo stato;
        banco::MessaggiMuti messaggi;
        auto finestra = std::make_unique<frmMain>(*archivio, stato, messaggi);
        QCoreApplication::processEvents();
        s.ResumeTiming();
        banco::mostraDipinta(*finestra);
        s.PauseTiming();
        finestra.reset();
        QCoreApplication::processEvents();
        s.ResumeTiming();
    }
    s.counters["modelli"] = modelli;
}

// The first show of a bare QWidget of the main window's size, until it has been painted.
void finestraVuota(benchmark::State& s, QSize dimensione) {
    for (auto _ : s) {
        s.PauseTiming();
        auto finestra = std::make_unique<QWidget>();
        finestra->resize(dimensione);
        QCoreApplication::processEvents();
        s.ResumeTiming();
        banco::mostraDipinta(*finestra);
        s.PauseTiming();
        finestra.reset();
        QCoreApplication::processEvents();
        s.ResumeTiming();
    }
}

QSize dimensioneMain() {
    auto archivio = Archivio::apri(banco::registro(1000, banco::cartellaDati()));
    if (!archivio)
        return {};
    StatoPreventivo stato;
    banco::MessaggiMuti messaggi;
    frmMain finestra(**archivio, stato, messaggi);
    return finestra.size();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const QString cartella = banco::cartellaDati();
    for (int n : misure()) {
        const QString percorso = banco::registro(n, cartella);
        const std::string m = std::to_string(n);
        benchmark::RegisterBenchmark(("Avvio/Offertix/" + m).c_str(), avvio, percorso, n)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Avvio/Archivio/" + m).c_str(), lettura, percorso, n)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Avvio/SQLite/" + m).c_str(), scansione, percorso, n)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Finestra/frmMain/" + m).c_str(), finestraPiena, percorso, n)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("Finestra/QWidget", finestraVuota, dimensioneMain())
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

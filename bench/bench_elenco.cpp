// The register window with a large register: opening and painting it beside the same four
// reads through bare SQLite, pair by pair (and, as a second figure, beside the main window's
// filling of its lists); one keystroke's refiltering; sorting by total; the XLSX export of every
// row beside a bare libxlsxwriter program writing the same cells; and the peak memory of the
// main window with the register window open beside the main window alone (child processes).

#include "app/frmmain.h"
#include "register/elencomodelli.h"
#include "register/esportazione.h"
#include "register/frmelenco.h"
#include "bench/coppie.h"
#include "bench/registrogrande.h"
#include "core/statopreventivo.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <vector>
#include <xlsxwriter.h>

using namespace offertix;

namespace {

QList<int> misure() {
    QList<int> elenco;
    for (const QByteArray& n : qgetenv("OFFERTIX_BENCH_MODELLI").split(','))
        if (n.toInt() > 0)
            elenco << n.toInt();
    return elenco.isEmpty() ? QList<int>{1000, 10000, 100000} : elenco;
}

std::unique_ptr<Archivio> apri(const QString& percorso) {
    auto archivio = Archivio::apri(percorso);
    if (!archivio) {
        std::fprintf(stderr, "%s\n", qPrintable(archivio.errore()));
        std::exit(2);
    }
    return std::move(archivio).valore();
}

// The main window's filling of its two lists (CaricaTutto, run by its constructor).
void riempimentoMain(benchmark::State& s, const QString& percorso, int modelli) {
    auto archivio = apri(percorso);
    for (auto _ : s) {
        StatoPreventivo stato;
        banco::MessaggiMuti messaggi;
        auto finestra = std::make_unique<frmMain>(*archivio, stato, messaggi);
        s.PauseTiming();
        finestra.reset();
        QCoreApplication::processEvents();
        s.ResumeTiming();
    }
    s.counters["modelli"] = modelli;
}

// frmElenco built (it reads the register) and shown until painted.
void aperturaElenco(benchmark::State& s, const QString& percorso, int modelli) {
    auto archivio = apri(percorso);
    for (auto _ : s) {
        banco::MessaggiMuti messaggi;
        auto finestra = std::make_unique<frmElenco>(*archivio, messaggi);
        banco::mostraDipinta(*finestra);
        s.PauseTiming();
        if (finestra->modello().totali() != modelli)
            s.SkipWithError("l'elenco non ha tutti i modelli");
        finestra.reset();
        QCoreApplication::processEvents();
        s.ResumeTiming();
    }
    s.counters["modelli"] = modelli;
}

// The bare side of the opening: the four reads the register window makes (the models, and
// beside them the customers, the totals and the confirmations), each statement prepared once
// on a connection of its own to the same file, every value taken as SQLite holds it.
class LettureNude {
public:
    explicit LettureNude(const QString& percorso) {
        // One thread, so no lock around each call, as on the program's own connection.
        if (sqlite3_open_v2(QFile::encodeName(percorso).constData(), &m_db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            std::exit(2);
        for (const char* sql : {"SELECT codice, cliente FROM Offerta WHERE cliente IS NOT NULL",
                                "SELECT codice, v9 FROM Totali WHERE v9 IS NOT NULL",
                                "SELECT codice, data FROM Conferme",
                                "SELECT codice, descr FROM Modello ORDER BY rowid"}) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
                std::exit(2);
            m_istruzioni.push_back(s);
        }
    }
    ~LettureNude() {
        for (sqlite3_stmt* s : m_istruzioni)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    // Every row of the four; the models counted.
    long long leggi() {
        long long modelli = 0, somma = 0;
        for (size_t i = 0; i < m_istruzioni.size(); ++i) {
            sqlite3_stmt* s = m_istruzioni[i];
            while (sqlite3_step(s) == SQLITE_ROW) {
                somma += sqlite3_column_int64(s, 0);
                if (i == 1)
                    somma += (long long)sqlite3_column_double(s, 1);
                else
                    somma += sqlite3_column_bytes16(s, 1) + (sqlite3_column_text16(s, 1) != nullptr);
                modelli += i == 3;
            }
            sqlite3_reset(s);
        }
        benchmark::DoNotOptimize(somma);
        return modelli;
    }

private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_istruzioni;
};

// The opening beside its bare reads, pair by pair in turn (which goes first alternating): the
// median of the pairs' ratios with the quartiles and the extremes, and each side's median.
void aperturaACoppie(benchmark::State& s, const QString& percorso, int modelli) {
    auto archivio = apri(percorso);
    LettureNude nudo(percorso);
    const int coppie = std::max(15, qEnvironmentVariableIntValue("OFFERTIX_BENCH_COPPIE"));
    banco::Serie programma, riferimento, rapporto;
    const auto apertura = [&] {
        banco::MessaggiMuti messaggi;
        QElapsedTimer t;
        t.start();
        auto finestra = std::make_unique<frmElenco>(*archivio, messaggi);
        banco::mostraDipinta(*finestra);
        const double secondi = double(t.nsecsElapsed()) / 1e9;
        if (finestra->modello().totali() != modelli)
            s.SkipWithError("l'elenco non ha tutti i modelli");
        finestra.reset();
        QCoreApplication::processEvents();
        return secondi;
    };
    const auto letture = [&] {
        QElapsedTimer t;
        t.start();
        const long long letti = nudo.leggi();
        const double secondi = double(t.nsecsElapsed()) / 1e9;
        if (letti != modelli)
            s.SkipWithError("le letture nude non hanno tutti i modelli");
        return secondi;
    };
    // One of each first, untimed: the file's pages in the system's cache for both.
    apertura();
    letture();
    for (auto _ : s) {
        for (int i = 0; i < coppie; ++i) {
            double p, r;
            if (i % 2 == 0) {
                p = apertura();
                r = letture();
            } else {
                r = letture();
                p = apertura();
            }
            programma << p;
            riferimento << r;
            rapporto << p / r;
        }
    }
    s.counters["coppie"] = coppie;
    s.counters["programma_ms"] = programma.mediana() * 1e3;
    s.counters["riferimento_ms"] = riferimento.mediana() * 1e3;
    s.counters["rapporto"] = rapporto.mediana();
    s.counters["rapporto_q1"] = rapporto.quantile(0.25);
    s.counters["rapporto_q3"] = rapporto.quantile(0.75);
    s.counters["rapporto_min"] = rapporto.minimo();
    s.counters["rapporto_max"] = rapporto.massimo();
    s.counters["modelli"] = modelli;
}

// Typing a search a letter at a time, then deleting it a letter at a time: each step is one
// keystroke's refilter (the search field's text change, the filter, the count under the table).
// The time is the mean per keystroke; max_ms the slowest.
void tasto(benchmark::State& s, const QString& percorso, int modelli) {
    auto archivio = apri(percorso);
    banco::MessaggiMuti messaggi;
    frmElenco finestra(*archivio, messaggi);
    banco::mostraDipinta(finestra);
    auto* cerca = finestra.findChild<QLineEdit*>(QStringLiteral("txtCerca"));
    const QString parola = QStringLiteral("Coperchio Staffa serie 1");
    QStringList passi;
    for (int i = 1; i <= parola.size(); ++i)
        passi << parola.left(i);
    for (int i = parola.size() - 1; i >= 0; --i)
        passi << parola.left(i);
    double massimo = 0;
    qint64 battute = 0;
    for (auto _ : s) {
        for (const QString& p : passi) {
            QElapsedTimer t;
            t.start();
            cerca->setText(p);
            massimo = std::max(massimo, double(t.nsecsElapsed()) / 1e6);
        }
        battute += passi.size();
    }
    s.SetItemsProcessed(battute);
    s.counters["max_ms"] = massimo;
    s.counters["per_tasto_ms"] =
        benchmark::Counter(double(battute) / 1e3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    s.counters["modelli"] = modelli;
}

// A click on the total's header: sorting every model by total, one direction then the other.
void ordinaTotale(benchmark::State& s, const QString& percorso, int modelli) {
    auto archivio = apri(percorso);
    banco::MessaggiMuti messaggi;
    frmElenco finestra(*archivio, messaggi);
    banco::mostraDipinta(finestra);
    auto* tabella = finestra.findChild<QTableView*>(QStringLiteral("tblModelli"));
    bool su = true;
    for (auto _ : s) {
        tabella->sortByColumn(ElencoModelli::Totale, su ? Qt::AscendingOrder : Qt::DescendingOrder);
        su = !su;
    }
    s.counters["modelli"] = modelli;
}

// Exporting every model to XLSX through Esportazione.
void esportaXlsx(benchmark::State& s, const QString& percorso, int modelli) {
    auto archivio = apri(percorso);
    QTemporaryDir cartella(banco::cartellaDati() + QStringLiteral("/xlsx-XXXXXX"));
    const QString file = cartella.filePath(QStringLiteral("elenco.xlsx"));
    for (auto _ : s) {
        const auto scritte = Esportazione::scrivi(*archivio, std::nullopt, file, Esportazione::Formato::Xlsx);
        if (!scritte || *scritte != modelli) {
            s.SkipWithError("esportazione non riuscita");
            break;
        }
    }
    s.counters["modelli"] = modelli;
    s.counters["MB"] = double(QFileInfo(file).size()) / 1048576.0;
}

// The same cells as the export (every value of every model, read beforehand into memory),
// written by a bare libxlsxwriter program in constant memory, with the bold header.
void xlsxNudo(benchmark::State& s, const QString& percorso, int modelli) {
    auto archivio = apri(percorso);
    const QList<ColonnaEsportata> colonne = Archivio::colonneEsportate();
    struct Cella {
        int tipo = 0; // 0 empty, 1 number, 2 text, 3 date
        double numero = 0;
        QByteArray testo;
        lxw_datetime data{};
    };
    std::vector<std::vector<Cella>> celle;
    celle.reserve(size_t(modelli));
    const auto lette = archivio->scorriEsportazione(std::nullopt, [&](const QVariantList& v, QString&) {
        std::vector<Cella>& riga = celle.emplace_back(size_t(colonne.size()));
        for (int i = 0; i < colonne.size(); ++i) {
            if (!v[i].isValid())
                continue;
            Cella& c = riga[size_t(i)];
            switch (colonne[i].tipo) {
            case TipoValore::Intero:
            case TipoValore::Numero:
                c.tipo = 1;
                c.numero = v[i].toDouble();
                break;
            case TipoValore::Testo:
                c.tipo = 2;
                c.testo = v[i].toString().toUtf8();
                break;
            case TipoValore::DataOra: {
                const QDateTime t = QDateTime::fromString(v[i].toString(), Qt::ISODate);
                c.tipo = 3;
                c.data = {t.date().year(), t.date().month(),  t.date().day(),
                          t.time().hour(), t.time().minute(), double(t.time().second())};
                break;
            }
            }
        }
        return true;
    });
    const QStringList testata = Esportazione::intestazioni();
    QList<QByteArray> intestazioni;
    for (const QString& t : testata)
        intestazioni << t.toUtf8();
    if (!lette) {
        s.SkipWithError("lettura non riuscita");
        return;
    }
    QTemporaryDir cartella(banco::cartellaDati() + QStringLiteral("/xlsx-XXXXXX"));
    const QByteArray file = QFile::encodeName(cartella.filePath(QStringLiteral("nudo.xlsx")));
    QByteArray tmp = QFile::encodeName(cartella.path());
    for (auto _ : s) {
        lxw_workbook_options opzioni{};
        opzioni.constant_memory = LXW_TRUE;
        opzioni.tmpdir = tmp.data();
        lxw_workbook* libro = workbook_new_opt(file.constData(), &opzioni);
        lxw_worksheet* foglio = workbook_add_worksheet(libro, "Modelli");
        lxw_format* grassetto = workbook_add_format(libro);
        format_set_bold(grassetto);
        lxw_format* data = workbook_add_format(libro);
        format_set_num_format(data, "yyyy-mm-dd hh:mm");
        for (int i = 0; i < intestazioni.size(); ++i)
            worksheet_write_string(foglio, 0, lxw_col_t(i), intestazioni[i].constData(), grassetto);
        lxw_row_t r = 0;
        for (std::vector<Cella>& riga : celle) {
            ++r;
            for (size_t i = 0; i < riga.size(); ++i) {
                Cella& c = riga[i];
                if (c.tipo == 1)
                    worksheet_write_number(foglio, r, lxw_col_t(i), c.numero, nullptr);
                else if (c.tipo == 2)
                    worksheet_write_string(foglio, r, lxw_col_t(i), c.testo.constData(), nullptr);
                else if (c.tipo == 3)
                    worksheet_write_datetime(foglio, r, lxw_col_t(i), &c.data, data);
            }
        }
        if (workbook_close(libro) != LXW_NO_ERROR) {
            s.SkipWithError("workbook_close");
            break;
        }
    }
    s.counters["modelli"] = modelli;
}

// Child: frmMain over the register, shown and painted, and with "elenco" the register window
// too. Prints the peak resident memory in kB.
int figlio(int argc, char** argv, bool elenco, const char* percorso) {
    QApplication app(argc, argv);
    auto archivio = apri(QString::fromLocal8Bit(percorso));
    StatoPreventivo stato;
    banco::MessaggiMuti messaggi;
    frmMain principale(*archivio, stato, messaggi);
    banco::mostraDipinta(principale);
    std::unique_ptr<frmElenco> registro;
    if (elenco) {
        registro = std::make_unique<frmElenco>(*archivio, messaggi);
        banco::mostraDipinta(*registro);
    }
    std::printf("%lld\n", static_cast<long long>(banco::piccoMemoriaKB()));
    return 0;
}

void memoria(benchmark::State& s, const QString& percorso, bool elenco, int modelli) {
    qint64 picco = 0;
    for (auto _ : s) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--figlio"), elenco ? QStringLiteral("elenco") : QStringLiteral("main"),
                 percorso});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            s.SkipWithError("il processo figlio non è riuscito");
            return;
        }
        picco = p.readAllStandardOutput().trimmed().toLongLong();
    }
    s.counters["picco_MB"] = double(picco) / 1024.0;
    s.counters["modelli"] = modelli;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--figlio") == 0)
        return figlio(1, argv, std::strcmp(argv[2], "elenco") == 0, argv[3]);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const QString cartella = banco::cartellaDati();
    for (int n : misure()) {
        const QString percorso = banco::registro(n, cartella);
        const std::string m = std::string(1, '/').append(std::to_string(n));
        const auto registra = [&](const std::string& nome, auto funzione, auto... argomenti) {
            return benchmark::RegisterBenchmark((nome + m).c_str(), funzione, argomenti...)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        };
        registra("Elenco/riempimento frmMain", riempimentoMain, percorso, n);
        registra("Elenco/apertura", aperturaElenco, percorso, n);
        registra("Elenco/apertura a coppie", aperturaACoppie, percorso, n)->Iterations(1);
        registra("Elenco/tasto", tasto, percorso, n)->Unit(benchmark::kMicrosecond);
        registra("Elenco/ordina per totale", ordinaTotale, percorso, n);
        registra("Elenco/xlsx", esportaXlsx, percorso, n)->Iterations(1);
        registra("Elenco/xlsx libxlsxwriter", xlsxNudo, percorso, n)->Iterations(1);
        registra("Elenco/memoria frmMain", memoria, percorso, false, n)->Iterations(1);
        registra("Elenco/memoria frmMain+frmElenco", memoria, percorso, true, n)->Iterations(1);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Reads the JSON reports of the benchmarks (Google Benchmark's --benchmark_out) and prints one
// Markdown table: each figure beside its reference from the same run, the ratio, the target
// and whether it is met. Exits with 1 when a target is missed, 2 when a report is unreadable.
//
//   tabella_prestazioni registro.json archivio.json memoria.json [cad.json]

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// One benchmark's figure: the median of its repetitions when there are several.
struct Voce {
    double secondi = 0;
    QJsonObject dati; // counters and the rest of the report's entry
};

QList<QJsonObject> voci;

void leggi(const QString& percorso) {
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "non posso leggere %s\n", qPrintable(percorso));
        std::exit(2);
    }
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    for (const QJsonValue& v : doc.object().value(QLatin1String("benchmarks")).toArray())
        voci << v.toObject();
}

double inSecondi(double valore, const QString& unita) {
    if (unita == QLatin1String("ns"))
        return valore / 1e9;
    if (unita == QLatin1String("us"))
        return valore / 1e6;
    if (unita == QLatin1String("ms"))
        return valore / 1e3;
    return valore;
}

// The entry whose run name is `nome` or starts with `nome/`: the median when the run was
// repeated, else its single run.
std::optional<Voce> trova(const QString& nome) {
    std::optional<QJsonObject> singola;
    for (const QJsonObject& o : voci) {
        const QString run = o.value(QLatin1String("run_name")).toString();
        if (run != nome && !run.startsWith(nome + QLatin1Char('/')))
            continue;
        if (o.contains(QLatin1String("error_occurred")) && o.value(QLatin1String("error_occurred")).toBool())
            continue;
        const QString tipo = o.value(QLatin1String("run_type")).toString();
        if (tipo == QLatin1String("aggregate") &&
            o.value(QLatin1String("aggregate_name")).toString() == "median")
            return Voce{inSecondi(o.value(QLatin1String("real_time")).toDouble(),
                                  o.value(QLatin1String("time_unit")).toString()),
                        o};
        if (tipo == QLatin1String("iteration") && !singola)
            singola = o;
    }
    if (!singola)
        return std::nullopt;
    return Voce{inSecondi(singola->value(QLatin1String("real_time")).toDouble(),
                          singola->value(QLatin1String("time_unit")).toString()),
                *singola};
}

double contatore(const Voce& v, const char* nome) {
    return v.dati.value(QLatin1String(nome)).toDouble();
}

QString numero(double v, int decimali) {
    return QString::number(v, 'f', decimali);
}

// A duration with three significant figures in a unit that fits it.
QString tempo(double s) {
    const auto cifre = [](double v) { return v >= 100 ? 0 : v >= 10 ? 1 : 2; };
    if (s >= 1)
        return numero(s, cifre(s)) + QStringLiteral(" s");
    if (s >= 1e-3)
        return numero(s * 1e3, cifre(s * 1e3)) + QStringLiteral(" ms");
    return numero(s * 1e6, cifre(s * 1e6)) + QStringLiteral(" µs");
}

QString migliaia(int n) {
    QString t = QString::number(n);
    for (int i = t.size() - 3; i > 0; i -= 3)
        t.insert(i, QLatin1Char(','));
    return t;
}

const QString ND = QStringLiteral("n/d");
bool mancato = false;

struct Riga {
    QString misura, modelli, figura, riferimento, rapporto, obiettivo, esito;
};
QList<Riga> righe;

// The verdict on a ratio where a target applies (the largest register), else a dash.
QString esito(bool siApplica, bool rispettato) {
    if (!siApplica)
        return QStringLiteral("–");
    if (!rispettato)
        mancato = true;
    return rispettato ? QStringLiteral("ok") : QStringLiteral("**MISSED**");
}

// The register window's figures (bench_elenco), each beside its reference from the same run.
void righeElenco() {
    QList<int> misure;
    for (const QJsonObject& o : voci) {
        const QString run = o.value(QLatin1String("run_name")).toString();
        if (run.startsWith(QLatin1String("Elenco/apertura/"))) {
            const int n = run.section(QLatin1Char('/'), 2, 2).toInt();
            if (n > 0 && !misure.contains(n))
                misure << n;
        }
    }
    std::sort(misure.begin(), misure.end());
    const int massimo = misure.isEmpty() ? 0 : misure.last();
    const auto rapporto = [](double r) {
        return std::isnan(r) ? ND : QStringLiteral("%1×").arg(numero(r, 2));
    };
    for (int n : misure) {
        const QString m = QLatin1Char('/') + QString::number(n);
        const auto apertura = trova(QStringLiteral("Elenco/apertura") + m);
        const auto fill = trova(QStringLiteral("Elenco/riempimento frmMain") + m);
        const double r = apertura && fill ? apertura->secondi / fill->secondi : NAN;
        righe << Riga{QStringLiteral("Register: open `frmElenco` and paint it"),
                      migliaia(n),
                      apertura ? tempo(apertura->secondi) : ND,
                      fill ? QStringLiteral("`frmMain` filling its lists: ") + tempo(fill->secondi) : ND,
                      rapporto(r),
                      QStringLiteral("≤ 2×"),
                      esito(n == massimo, !std::isnan(r) && r <= 2)};
    }
    for (int n : misure) {
        const QString m = QLatin1Char('/') + QString::number(n);
        const auto t = trova(QStringLiteral("Elenco/tasto") + m);
        // A rate of thousands of keystrokes, inverted: milliseconds per keystroke.
        const double medio = t ? contatore(*t, "per_tasto_ms") : NAN;
        const double massimoMs = t ? contatore(*t, "max_ms") : NAN;
        righe << Riga{QStringLiteral("Register: one keystroke's refilter (mean; slowest)"),
                      migliaia(n),
                      t ? QStringLiteral("%1; %2").arg(tempo(medio / 1e3), tempo(massimoMs / 1e3)) : ND,
                      QStringLiteral("one frame at 60 Hz: 16.7 ms"),
                      t ? QStringLiteral("%1× (slowest)").arg(numero(massimoMs / 16.0, 2)) : ND,
                      QStringLiteral("≤ 16 ms"),
                      esito(n == massimo, t && massimoMs <= 16)};
    }
    for (int n : misure) {
        const QString m = QLatin1Char('/') + QString::number(n);
        const auto t = trova(QStringLiteral("Elenco/ordina per totale") + m);
        righe << Riga{QStringLiteral("Register: sort every model by total"),
                      migliaia(n),
                      t ? tempo(t->secondi) : ND,
                      QStringLiteral("–"),
                      QStringLiteral("–"),
                      QStringLiteral("≤ 50 ms"),
                      esito(n == massimo, t && t->secondi <= 0.05)};
    }
    for (int n : misure) {
        const QString m = QLatin1Char('/') + QString::number(n);
        const auto x = trova(QStringLiteral("Elenco/xlsx") + m);
        const auto nudo = trova(QStringLiteral("Elenco/xlsx libxlsxwriter") + m);
        const double r = x && nudo ? x->secondi / nudo->secondi : NAN;
        righe << Riga{QStringLiteral("Register: export every model to XLSX (85 columns)"),
                      migliaia(n),
                      x ? tempo(x->secondi) : ND,
                      nudo ? QStringLiteral("bare libxlsxwriter, same cells: ") + tempo(nudo->secondi) : ND,
                      rapporto(r),
                      QStringLiteral("≤ 2×"),
                      esito(n == massimo, !std::isnan(r) && r <= 2)};
    }
    for (int n : misure) {
        const QString m = QLatin1Char('/') + QString::number(n);
        const auto solo = trova(QStringLiteral("Elenco/memoria frmMain") + m);
        const auto con = trova(QStringLiteral("Elenco/memoria frmMain+frmElenco") + m);
        const double piu = solo && con ? contatore(*con, "picco_MB") - contatore(*solo, "picco_MB") : NAN;
        righe << Riga{
            QStringLiteral("Register: peak memory (VmHWM) with `frmElenco` open"),
            migliaia(n),
            con ? numero(contatore(*con, "picco_MB"), 1) + QStringLiteral(" MB") : ND,
            solo ? QStringLiteral("`frmMain` alone: %1 MB").arg(numero(contatore(*solo, "picco_MB"), 1)) : ND,
            std::isnan(piu) ? ND : QStringLiteral("+%1 MB").arg(numero(piu, 1)),
            QStringLiteral("≤ +30 MB"),
            esito(n == massimo, !std::isnan(piu) && piu <= 30)};
    }
}

void stampaTabella() {
    const Riga titolo{QStringLiteral("Measure"),   QStringLiteral("Models"), QStringLiteral("Offertix"),
                      QStringLiteral("Reference"), QStringLiteral("Ratio"),  QStringLiteral("Target"),
                      QStringLiteral("Met")};
    const auto stampa = [](const Riga& r) {
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", qPrintable(r.misura), qPrintable(r.modelli),
                    qPrintable(r.figura), qPrintable(r.riferimento), qPrintable(r.rapporto),
                    qPrintable(r.obiettivo), qPrintable(r.esito));
    };
    stampa(titolo);
    std::printf("|---|--:|--:|---|--:|---|---|\n");
    for (const Riga& r : righe)
        stampa(r);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList argomenti = app.arguments().mid(1);
    // The register window's table alone: tabella_prestazioni --elenco elenco.json
    if (argomenti.size() == 2 && argomenti[0] == QLatin1String("--elenco")) {
        leggi(argomenti[1]);
        righeElenco();
        stampaTabella();
        return mancato ? 1 : 0;
    }
    if (argomenti.size() < 3) {
        std::fprintf(
            stderr,
            "uso: tabella_prestazioni registro.json archivio.json memoria.json [cad.json [parte.json]]\n");
        return 2;
    }
    for (const QString& a : argomenti.mid(0, 3))
        leggi(a);
    const bool cad = argomenti.size() > 3 && QFile::exists(argomenti[3]);
    if (cad)
        leggi(argomenti[3]);
    // The part-file reading's benchmark, when it ran.
    const bool parte = argomenti.size() > 4 && QFile::exists(argomenti[4]);
    if (parte)
        leggi(argomenti[4]);

    // Which register sizes were measured, smallest first; targets apply to the largest.
    QList<int> misure;
    for (const QJsonObject& o : voci) {
        const QString run = o.value(QLatin1String("run_name")).toString();
        if (run.startsWith(QLatin1String("Avvio/Offertix/"))) {
            const int n = run.section(QLatin1Char('/'), 2, 2).toInt();
            if (n > 0 && !misure.contains(n))
                misure << n;
        }
    }
    std::sort(misure.begin(), misure.end());
    const int massimo = misure.isEmpty() ? 0 : misure.last();
    const QString base = misure.isEmpty() ? QString() : QString::number(misure.first());

    // 1. Start-up.
    for (int n : misure) {
        const QString m = QString::number(n);
        const auto fill = trova(QStringLiteral("Avvio/Offertix/") + m);
        const auto scan = trova(QStringLiteral("Avvio/SQLite/") + m);
        const double r = fill && scan ? fill->secondi / scan->secondi : NAN;
        righe << Riga{QStringLiteral("Start-up: `Archivio::apri` + `frmMain` with both lists filled"),
                      migliaia(n),
                      fill ? tempo(fill->secondi) : ND,
                      scan ? QStringLiteral("bare scan of `Modello`, SQLite C API: ") + tempo(scan->secondi)
                           : ND,
                      std::isnan(r) ? ND : QStringLiteral("%1×").arg(numero(r, 2)),
                      QStringLiteral("≤ 4×"),
                      esito(n == massimo, !std::isnan(r) && r <= 4)};
    }
    for (int n : misure) {
        const QString m = QString::number(n);
        const auto lettura = trova(QStringLiteral("Avvio/Archivio/") + m);
        const auto scan = trova(QStringLiteral("Avvio/SQLite/") + m);
        const double r = lettura && scan ? lettura->secondi / scan->secondi : NAN;
        righe << Riga{QStringLiteral("… of which `Archivio::apri` + `modelli()`"),
                      migliaia(n),
                      lettura ? tempo(lettura->secondi) : ND,
                      scan ? tempo(scan->secondi) : ND,
                      std::isnan(r) ? ND : QStringLiteral("%1×").arg(numero(r, 2)),
                      QStringLiteral("–"),
                      QStringLiteral("–")};
    }
    const auto nuda = trova(QStringLiteral("Finestra/QWidget"));
    for (int n : misure) {
        const QString m = QString::number(n);
        const auto finestra = trova(QStringLiteral("Finestra/frmMain/") + m);
        const auto fill = trova(QStringLiteral("Avvio/Offertix/") + m);
        const bool tutto = finestra && fill && nuda;
        const double limite = tutto ? 2 * nuda->secondi + fill->secondi : NAN;
        righe << Riga{QStringLiteral("Show `frmMain` with lists filled, until painted"),
                      migliaia(n),
                      finestra ? tempo(finestra->secondi) : ND,
                      tutto ? QStringLiteral("2 × bare `QWidget` (%1) + fill (%2) = %3")
                                  .arg(tempo(nuda->secondi), tempo(fill->secondi), tempo(limite))
                            : ND,
                      tutto ? QStringLiteral("%1× of it").arg(numero(finestra->secondi / limite, 2)) : ND,
                      QStringLiteral("≤ 1×"),
                      esito(n == massimo, tutto && finestra->secondi <= limite)};
    }

    // 2. Store operations, each beside the same operation on the smallest register.
    const QList<std::pair<const char*, const char*>> operazioni = {
        {"Archivio/salvaModello nuovo", "save a new model (`salvaModello`)"},
        {"Archivio/salvaModello esistente", "save an existing model (`salvaModello`)"},
        {"Archivio/trovaPerCodice", "find by code (`trovaPerCodice`)"},
        {"Archivio/trovaPerDescrizione", "find by description (`trovaPerDescrizione`)"},
        {"Archivio/eliminaModello", "delete a model and its 4 rows (`eliminaModello`)"},
        {"Archivio/salvaRiga Lavorazioni", "store a `Lavorazioni` row (`salvaRiga`)"},
        {"Archivio/caricaRiga Lavorazioni", "load a `Lavorazioni` row (`caricaRiga`)"},
        {"Archivio/prossimoCodice", "next free code (`prossimoCodice`)"},
    };
    for (const auto& [nome, testo] : operazioni) {
        const QString radice = QLatin1String(nome) + QLatin1Char('/');
        const auto primo = trova(radice + base);
        const bool perDescrizione = QLatin1String(nome).endsWith(QLatin1String("Descrizione"));
        for (int n : misure) {
            const auto v = trova(radice + QString::number(n));
            const double r = v && primo ? v->secondi / primo->secondi : NAN;
            QString riferimento =
                primo ? QStringLiteral("same at %1: %2").arg(migliaia(misure.first()), tempo(primo->secondi))
                      : ND;
            const QString obiettivo = QStringLiteral("≤ 2× at %1").arg(migliaia(massimo));
            if (perDescrizione) {
                // What the search would cost without its index: a bare scan of the register.
                const auto scan = trova(QStringLiteral("Archivio/scansione SQLite/") + QString::number(n));
                if (scan)
                    riferimento += QStringLiteral("; bare scan %1").arg(tempo(scan->secondi));
            }
            righe << Riga{QStringLiteral("Store: ") + QLatin1String(testo),
                          migliaia(n),
                          v ? tempo(v->secondi) : ND,
                          riferimento,
                          std::isnan(r) ? ND : QStringLiteral("%1×").arg(numero(r, 2)),
                          obiettivo,
                          esito(n == massimo, !std::isnan(r) && r <= 2)};
        }
    }

    // 3. Memory.
    const auto vuota = trova(QStringLiteral("Memoria/QWidget"));
    for (int n : misure) {
        const auto v = trova(QStringLiteral("Memoria/frmMain/") + QString::number(n));
        const bool tutto = v && vuota;
        const double piu = tutto ? contatore(*v, "picco_MB") - contatore(*vuota, "picco_MB") : NAN;
        righe << Riga{QStringLiteral("Peak resident memory (VmHWM), `frmMain` shown with the register"),
                      migliaia(n),
                      v ? numero(contatore(*v, "picco_MB"), 1) + QStringLiteral(" MB") : ND,
                      vuota ? QStringLiteral("bare `QWidget`, no data: %1 MB")
                                  .arg(numero(contatore(*vuota, "picco_MB"), 1))
                            : ND,
                      tutto ? QStringLiteral("+%1 MB").arg(numero(piu, 1)) : ND,
                      QStringLiteral("≤ +60 MB"),
                      esito(n == massimo, tutto && piu <= 60)};
    }

    // 4. The CAD bridge: its own benchmark, when it was built and run.
    std::optional<Voce> lettura;
    if (cad) {
        for (const QJsonObject& o : voci) {
            const QString run = o.value(QLatin1String("run_name")).toString();
            if (run.startsWith(QLatin1String("LeggiSuperficie")) ||
                run.startsWith(QLatin1String("LeggiVolume"))) {
                lettura = trova(run);
                break;
            }
        }
    }
    if (lettura) {
        const double facce = contatore(*lettura, "facce");
        const double freecad = contatore(*lettura, "FreeCAD_s");
        // The median of the paired runs' ratios, each reading beside FreeCAD's own sum.
        const double rapporto = contatore(*lettura, "rapporto");
        righe << Riga{
            QStringLiteral("CAD: `LeggiSuperficie` of a large body through the FreeCAD bridge"),
            facce > 0 ? migliaia(int(facce)) + QStringLiteral(" faces") : ND,
            tempo(contatore(*lettura, "lettura_s") > 0 ? contatore(*lettura, "lettura_s") : lettura->secondi),
            freecad > 0 ? QStringLiteral("FreeCAD alone sums the same areas: ") + tempo(freecad) : ND,
            rapporto > 0 ? QStringLiteral("%1×").arg(numero(rapporto, 2)) : ND,
            QStringLiteral("≤ 1.15×"),
            esito(true, rapporto > 0 && rapporto <= 1.15)};
    } else {
        righe << Riga{QStringLiteral("CAD: `LeggiSuperficie` of a large body through the FreeCAD bridge"),
                      ND,
                      ND,
                      ND,
                      ND,
                      QStringLiteral("≤ 1.15×"),
                      ND};
    }
    const auto file = parte ? trova(QStringLiteral("ParteSTEP/LeggiSuperficie da file")) : std::nullopt;
    if (file) {
        const double rapporto = contatore(*file, "rapporto");
        righe << Riga{QStringLiteral("CAD: `LeggiSuperficie` of a STEP file through `offertix-parte`"),
                      QStringLiteral("%1 faces, %2 MB")
                          .arg(migliaia(int(contatore(*file, "facce"))))
                          .arg(numero(contatore(*file, "MB"), 0)),
                      tempo(contatore(*file, "lettura_s")),
                      QStringLiteral("bare Open CASCADE reads it and sums the same areas: ") +
                          tempo(contatore(*file, "OCCT_s")),
                      rapporto > 0 ? QStringLiteral("%1×").arg(numero(rapporto, 2)) : ND,
                      QStringLiteral("≤ 1.2×"),
                      esito(true, rapporto > 0 && rapporto <= 1.2)};
    } else {
        righe << Riga{QStringLiteral("CAD: `LeggiSuperficie` of a STEP file through `offertix-parte`"),
                      ND,
                      ND,
                      ND,
                      ND,
                      QStringLiteral("≤ 1.2×"),
                      ND};
    }

    const Riga titolo{QStringLiteral("Measure"),   QStringLiteral("Models"), QStringLiteral("Offertix"),
                      QStringLiteral("Reference"), QStringLiteral("Ratio"),  QStringLiteral("Target"),
                      QStringLiteral("Met")};
    const auto stampa = [](const Riga& r) {
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", qPrintable(r.misura), qPrintable(r.modelli),
                    qPrintable(r.figura), qPrintable(r.riferimento), qPrintable(r.rapporto),
                    qPrintable(r.obiettivo), qPrintable(r.esito));
    };
    stampa(titolo);
    std::printf("|---|--:|--:|---|--:|---|---|\n");
    for (const Riga& r : righe)
        stampa(r);
    return mancato ? 1 : 0;
}

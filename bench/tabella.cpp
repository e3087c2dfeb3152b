// Reads the JSON reports of the benchmarks (Google Benchmark's --benchmark_out) and prints one
// Markdown table: each figure beside its reference from the same run, the ratio, the target
// and whether it is met. Exits with 1 when a target is missed, 2 when a report is unreadable.
//
//   tabella_prestazioni [cad.json [parte.json]]       the two CAD rows
//   tabella_prestazioni --elenco elenco.json          the register window's rows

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
        // Pair by pair beside the same four reads through bare SQLite.
        const auto coppie = trova(QStringLiteral("Elenco/apertura a coppie") + m);
        const double r = coppie ? contatore(*coppie, "rapporto") : NAN;
        righe << Riga{QStringLiteral("Register: open `frmElenco` and paint it, median of %1 pairs")
                          .arg(coppie ? int(contatore(*coppie, "coppie")) : 0),
                      migliaia(n),
                      coppie ? tempo(contatore(*coppie, "programma_ms") / 1e3) : ND,
                      coppie ? QStringLiteral("bare SQLite, the same four reads prepared once: ") +
                                   tempo(contatore(*coppie, "riferimento_ms") / 1e3)
                             : ND,
                      coppie ? QStringLiteral("%1× (IQR %2–%3; %4–%5)")
                                   .arg(numero(r, 2), numero(contatore(*coppie, "rapporto_q1"), 2),
                                        numero(contatore(*coppie, "rapporto_q3"), 2),
                                        numero(contatore(*coppie, "rapporto_min"), 2),
                                        numero(contatore(*coppie, "rapporto_max"), 2))
                             : ND,
                      QStringLiteral("≤ 2×"),
                      esito(n == massimo, !std::isnan(r) && r <= 2)};
    }
    for (int n : misure) {
        const QString m = QLatin1Char('/') + QString::number(n);
        const auto apertura = trova(QStringLiteral("Elenco/apertura") + m);
        const auto fill = trova(QStringLiteral("Elenco/riempimento frmMain") + m);
        const double r = apertura && fill ? apertura->secondi / fill->secondi : NAN;
        righe << Riga{QStringLiteral("… the opening beside the main window's filling of its two lists (second "
                                     "figure)"),
                      migliaia(n),
                      apertura ? tempo(apertura->secondi) : ND,
                      fill ? QStringLiteral("`frmMain` filling its lists: ") + tempo(fill->secondi) : ND,
                      rapporto(r),
                      QStringLiteral("–"),
                      QStringLiteral("–")};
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
    // The CAD rows: tabella_prestazioni [cad.json [parte.json]] (a missing report gives n/d).
    const bool cad = argomenti.size() > 0 && QFile::exists(argomenti[0]);
    if (cad)
        leggi(argomenti[0]);
    const bool parte = argomenti.size() > 1 && QFile::exists(argomenti[1]);
    if (parte)
        leggi(argomenti[1]);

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
            QStringLiteral(
                "CAD: `LeggiSuperficie` of a large body through the FreeCAD bridge, median of the pairs"),
            facce > 0 ? migliaia(int(facce)) + QStringLiteral(" faces") : ND,
            tempo(contatore(*lettura, "lettura_s") > 0 ? contatore(*lettura, "lettura_s") : lettura->secondi),
            freecad > 0 ? QStringLiteral("FreeCAD alone sums the same areas: ") + tempo(freecad) : ND,
            rapporto > 0 ? QStringLiteral("%1× (%2–%3)")
                               .arg(numero(rapporto, 2), numero(contatore(*lettura, "rapporto_min"), 2),
                                    numero(contatore(*lettura, "rapporto_max"), 2))
                         : ND,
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
                      rapporto > 0
                          ? QStringLiteral("%1× (%2–%3)")
                                .arg(numero(rapporto, 2), numero(contatore(*file, "rapporto_min"), 2),
                                     numero(contatore(*file, "rapporto_max"), 2))
                          : ND,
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

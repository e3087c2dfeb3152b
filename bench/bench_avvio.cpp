// The program's start as the user meets it: the whole process, from its launch to the first
// paint of the main window (OFFERTIX_ESCI_DOPO_AVVIO ends it there), so the time holds
// QApplication, the fonts, the SQL plugin, the register's opening and read, the two lists and
// the paint. Beside it, in turn, pair by pair, the physical floor of the same run: a bare Qt
// window process of the main window's size (finestra_nuda) and, with models, a bare C scan of
// Modello as a process of its own (scansione_nuda). Peak memory is each process's resident
// peak, from the kernel's accounting, in the same pairs. The register sizes take their pairs in
// rounds, one pair of each size a round.
//
//   bench_avvio [--coppie N]
//
// OFFERTIX_BENCH_MODELLI picks the register sizes (the largest carries the targets; the
// smallest gives the growth). Prints Markdown rows; exits with 1 when a target is missed.

#include "bench/coppie.h"
#include "bench/registrogrande.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <vector>

using namespace offertix;
using namespace offertix::banco;

namespace {

constexpr double RapportoPieno = 1.3; // 100,000 models, vs bare window + bare scan
constexpr double RapportoVuoto = 1.5; // empty register, vs bare window
constexpr double MemoriaInPiuMB = 12; // 100,000 models, over the bare window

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

struct Coppie {
    Serie tempo, rif, rapporto, picco, piccoRif, inPiu;
    Serie finestra, scansione;
    // Beside the same pairs: the bare scan preceded by SQLite's quick check of the whole file,
    // which the program runs aside while its window appears (what the wait was when the
    // opening ran it first).
    Serie controllo, rapportoControllo;
};

// One register's pairs: the program on it against the bare window (and the bare scan of the
// same file when scansione is set), alternating which goes first.
struct Caso {
    QStringList programma, finestra, scan, conControllo;
    bool scansione = false;
    Coppie e;
};

Caso caso(const QString& registro, bool scansione, const QString& larghezza, const QString& altezza) {
    Caso c;
    c.programma = {QStringLiteral(OFFERTIX_PROGRAMMA), QStringLiteral("--archivio"), registro};
    c.finestra = {QStringLiteral(OFFERTIX_FINESTRA_NUDA), larghezza, altezza};
    c.scan = {QStringLiteral(OFFERTIX_SCANSIONE_NUDA), registro};
    c.conControllo = {QStringLiteral(OFFERTIX_SCANSIONE_NUDA), QStringLiteral("--controllo"), registro};
    c.scansione = scansione;
    return c;
}

Processo riferimento(Caso& c) {
    const Processo f = lanciaProcesso(c.finestra);
    Processo s, k;
    if (c.scansione) {
        s = lanciaProcesso(c.scan);
        k = lanciaProcesso(c.conControllo);
    }
    c.e.finestra << f.secondi;
    if (c.scansione) {
        c.e.scansione << s.secondi;
        c.e.controllo << f.secondi + k.secondi;
    }
    return Processo{f.secondi + s.secondi, f.piccoMB, f.riuscito && (!c.scansione || s.riuscito)};
}

// One pair not counted: the files into the page cache, the libraries into memory.
void riscalda(Caso& c) {
    lanciaProcesso(c.programma);
    riferimento(c);
    c.e = Coppie{};
}

// The i-th pair.
void coppia(Caso& c, int i) {
    Processo p, r;
    if (i % 2) {
        r = riferimento(c);
        p = lanciaProcesso(c.programma);
    } else {
        p = lanciaProcesso(c.programma);
        r = riferimento(c);
    }
    if (!p.riuscito || !r.riuscito) {
        std::fprintf(stderr, "%s non è riuscito (%s)\n", p.riuscito ? "il riferimento" : "il programma",
                     qPrintable(c.programma.last()));
        std::exit(1);
    }
    Coppie& e = c.e;
    e.tempo << p.secondi;
    e.rif << r.secondi;
    e.rapporto << p.secondi / r.secondi;
    if (c.scansione)
        e.rapportoControllo << p.secondi / e.controllo.v.back();
    e.picco << p.piccoMB;
    e.piccoRif << r.piccoMB;
    e.inPiu << p.piccoMB - r.piccoMB;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int coppie = 15;
    const QStringList a = app.arguments();
    for (qsizetype i = 1; i + 1 < a.size(); i += 2)
        if (a[i] == QLatin1String("--coppie"))
            coppie = qMax(1, a[i + 1].toInt());
    // The program ends right after its first paint; the bare window does so by itself.
    qputenv("OFFERTIX_ESCI_DOPO_AVVIO", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The main window's size: the design's client area plus the menu bar, as frmMain sizes itself.
    const QString larghezza = QStringLiteral("660"), altezza = QStringLiteral("459");

    bool mancato = false;
    const QString cartella = cartellaDati();
    const QList<int> elenco = misure();
    // The registers built first: a run that built one starts afresh before it measures.
    for (int n : elenco)
        registro(n, cartella);
    ripartiLeggero(argv);
    const QString titolo = QStringLiteral("Start-up as a process, launch to first paint of `frmMain`, "
                                          "median of %1 pairs")
                               .arg(coppie);

    // The empty register: a new file, made by the program in the uncounted first run.
    QTemporaryDir vuota(cartella + QStringLiteral("/vuoto-XXXXXX"));
    std::vector<Caso> casi;
    casi.push_back(caso(vuota.filePath(QStringLiteral("Offertix.mdb")), false, larghezza, altezza));
    QStringList copie;
    for (int n : elenco) {
        copie << copiaDiLavoro(n, cartella);
        casi.push_back(caso(copie.last(), true, larghezza, altezza));
    }
    for (Caso& c : casi)
        riscalda(c);
    // The registers take their pairs in turn, round after round: a spell of load on the machine
    // falls on every row alike, not on all the pairs of one row.
    for (int i = 0; i < coppie; ++i)
        for (Caso& c : casi)
            coppia(c, i);

    {
        const Coppie& e = casi.front().e;
        riga(titolo, QStringLiteral("0"), durata(e.tempo.mediana()),
             QStringLiteral("bare Qt window process: ") + durata(e.rif.mediana()), e.rapporto.rapporto(),
             QStringLiteral("≤ %1×").arg(RapportoVuoto, 0, 'f', 1), e.rapporto.mediana() <= RapportoVuoto,
             &mancato);
    }
    double primo = 0;
    for (qsizetype k = 0; k < elenco.size(); ++k) {
        const int n = elenco[k];
        const Coppie& e = casi[size_t(k) + 1].e;
        const bool ultimo = n == elenco.last();
        riga(titolo, migliaia(n), durata(e.tempo.mediana()),
             QStringLiteral("bare Qt window process (%1) + bare C scan of `Modello` (%2): %3")
                 .arg(durata(e.finestra.mediana()), durata(e.scansione.mediana()), durata(e.rif.mediana())),
             e.rapporto.rapporto(),
             ultimo ? QStringLiteral("≤ %1×").arg(RapportoPieno, 0, 'f', 1) : QStringLiteral("–"),
             ultimo ? std::optional<bool>(e.rapporto.mediana() <= RapportoPieno) : std::nullopt, &mancato);
        if (ultimo)
            riga(QStringLiteral("… the same beside a reference that also runs the quick check of the whole "
                                "file (`PRAGMA quick_check`), which the program runs aside (second figure)"),
                 migliaia(n), durata(e.tempo.mediana()),
                 QStringLiteral("bare Qt window process + bare C quick check and scan: ") +
                     durata(e.controllo.mediana()),
                 e.rapportoControllo.rapporto(), QStringLiteral("–"), std::nullopt, nullptr);
        if (n == elenco.first())
            primo = e.tempo.mediana();
        if (ultimo && elenco.size() > 1)
            riga(QStringLiteral("… growth of the start-up, %1 → %2 models (second figure)")
                     .arg(migliaia(elenco.first()), migliaia(n)),
                 migliaia(n), durata(e.tempo.mediana()),
                 QStringLiteral("the same at %1: %2").arg(migliaia(elenco.first()), durata(primo)),
                 QString::asprintf("%.2f×", e.tempo.mediana() / primo), QStringLiteral("–"), std::nullopt,
                 nullptr);
        if (ultimo)
            riga(
                QStringLiteral("Peak resident memory of the start-up process, `frmMain` painted, same pairs"),
                migliaia(n), QString::asprintf("%.1f MB", e.picco.mediana()),
                QString::asprintf("bare Qt window process: %.1f MB", e.piccoRif.mediana()),
                QString::asprintf("+%.1f MB (%.1f–%.1f)", e.inPiu.mediana(), e.inPiu.minimo(),
                                  e.inPiu.massimo()),
                QStringLiteral("≤ +%1 MB").arg(MemoriaInPiuMB, 0, 'f', 0),
                e.inPiu.mediana() <= MemoriaInPiuMB, &mancato);
    }
    for (const QString& file : copie)
        QFile::remove(file);
    return mancato ? 1 : 0;
}

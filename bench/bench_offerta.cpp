// The PDF of the typical quote, exported as the quote window does, beside a bare QPdfWriter
// that writes the same lines of text on one A4 page in the same two faces (regular and bold):
// what any PDF of this text costs at the least. Both write a file in the same folder in one
// run; bench/esegui.sh alternates their repetitions. After the runs it prints the table row
// ("| Quote ...") that bench/esegui.sh adds under its table.

#include "summary/frmcalcolo.h"
#include "quote/documentoofferta.h"
#include "tests/quote/tipica.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

using namespace offertix;

namespace {

ContenutoOfferta contenuto() {
    return Tipica::contenuto(&frmCalcolo::didascalia);
}

// Every line the quote prints, in the order it prints them; a line the quote prints in bold
// begins with '*'.
QStringList righe() {
    const ContenutoOfferta c = contenuto();
    const DocumentoOfferta d(c);
    QStringList r;
    r << QLatin1Char('*') + c.azienda.nome << c.azienda.indirizzo.split(QLatin1Char('\n'))
      << QStringLiteral("Partita IVA %1").arg(c.azienda.partitaIva)
      << QStringLiteral("Tel. %1 · E-mail %2").arg(c.azienda.telefono, c.azienda.email)
      << QLatin1Char('*') + d.titolo() << QStringLiteral("Spett.le");
    for (const QString& cliente : c.offerta.cliente.split(QLatin1Char('\n')))
        r << QLatin1Char('*') + cliente;
    r << QStringLiteral("Vostro riferimento: %1").arg(c.offerta.riferimento)
      << QStringLiteral("*Oggetto: stampo per %1").arg(c.descrizione)
      << QStringLiteral("Vi sottoponiamo la nostra offerta per la fornitura dello stampo in oggetto.")
      << QStringLiteral("*Descrizione Importo");
    for (const auto& [didascalia, importo] : d.righeImporti())
        r << didascalia + QLatin1Char(' ') + importo;
    r.last().prepend(QLatin1Char('*')); // the total
    r << QStringLiteral("Offerta valida 30 giorni dalla data") << QStringLiteral("*Note")
      << c.offerta.note.split(QLatin1Char('\n')) << c.azienda.condizioni.split(QLatin1Char('\n'))
      << QStringLiteral("Pagina 1 di 1");
    return r;
}

QTemporaryDir& cartella() {
    static QTemporaryDir d;
    return d;
}

void EsportaPreventivoTipico(benchmark::State& stato) {
    const DocumentoOfferta documento(contenuto());
    const QString percorso = cartella().filePath(QStringLiteral("Preventivo 1 Coperchio L'arco.pdf"));
    for (auto _ : stato) {
        const auto pagine = documento.esportaPdf(percorso);
        if (!pagine || *pagine != 1) {
            stato.SkipWithError(
                qPrintable(pagine ? QStringLiteral("pagine: %1").arg(*pagine) : pagine.errore()));
            return;
        }
    }
}

void QPdfWriterNudo(benchmark::State& stato) {
    const QStringList testo = righe();
    const QString percorso = cartella().filePath(QStringLiteral("nudo.pdf"));
    for (auto _ : stato) {
        QPdfWriter scrittore(percorso);
        scrittore.setPageLayout(DocumentoOfferta::impaginazione());
        QPainter p(&scrittore);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSizeF(10);
        QFont g = f;
        g.setBold(true);
        p.setFont(f);
        const double riga = p.fontMetrics().lineSpacing();
        double y = riga;
        for (const QString& t : testo) {
            const bool grassetto = t.startsWith(QLatin1Char('*'));
            p.setFont(grassetto ? g : f);
            p.drawText(QPointF(0, y), grassetto ? t.mid(1) : t);
            y += riga;
        }
        p.end();
    }
}

BENCHMARK(EsportaPreventivoTipico)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(QPdfWriterNudo)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Keeps the median of each benchmark (or its single run) for the table row.
class Raccolta : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> secondi;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const bool mediana = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (mediana || (r.run_type == Run::RT_Iteration && !secondi.count(r.run_name.function_name)))
                secondi[r.run_name.function_name] = r.GetAdjustedRealTime() / 1e3; // reported in ms
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

QString ms(double secondi) {
    return QString::asprintf("%.2f ms", secondi * 1e3);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    benchmark::Initialize(&argc, argv);
    Raccolta raccolta;
    benchmark::RunSpecifiedBenchmarks(&raccolta);
    benchmark::Shutdown();
    const double offertix = raccolta.secondi["EsportaPreventivoTipico"];
    const double nudo = raccolta.secondi["QPdfWriterNudo"];
    if (offertix > 0 && nudo > 0) {
        const double rapporto = offertix / nudo;
        std::printf(
            "| Quote: export the typical quote's PDF (`DocumentoOfferta::esportaPdf`) | – | %s | bare "
            "`QPdfWriter`, same lines of text: %s | %.2f× | ≤ 2× | %s |\n",
            qPrintable(ms(offertix)), qPrintable(ms(nudo)), rapporto, rapporto <= 2 ? "ok" : "–");
    }
    return 0;
}

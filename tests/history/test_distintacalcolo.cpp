// The calculation sheet of a revision in PDF, read back with poppler-utils: every step of the
// revision's trace (caption, amount, formula, each operand) is found in the document's text as
// the program formats it, every page is numbered "Pagina N di M", the fonts are embedded; a
// target that cannot be written leaves nothing; the revisions window offers it.

#include "core/parametri.h"
#include "history/distintacalcolo.h"
#include "history/frmrevisioni.h"
#include "history/spiegazione.h"
#include "register/esportazione.h"
#include "tests/quote/poppler.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintimessaggi.h"
#include "tests/support/locali.h"
#include "ui/frmdettagliocalcolo.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace offertix;

namespace {

// The worked example's inputs on the three sheets, at the parameter sheet's default rates, with
// every computed value stored as a confirm leaves it.
CopiaRevisione esempio() {
    CopiaRevisione c;
    c.lavorazioni = Riga{{"v1", 60}, {"v2", 40},   {"v3", 100}, {"v6", 5},    {"v8", 20}, {"v9", 10},
                         {"v11", 8}, {"v12", 7.5}, {"v15", 2},  {"v18", 100}, {"v22", 2}, {"v24", 20}};
    c.materiali =
        Riga{{"v1", 2}, {"v7", 1.5}, {"v14", 4}, {"v16", 120}, {"v17", 300}, {"p1", 1}, {"p2", 2}, {"p3", 2}};
    c.costi = Riga{{"v1", 10}, {"v3", 5}, {"v4", 10}};
    c.parametri = Parametri::predefiniti();
    const Spiegazione::Importi importi = Spiegazione::importi(c);
    for (auto it = importi.cbegin(); it != importi.cend(); ++it) {
        const QString tabella = it.key().section(QLatin1Char('.'), 0, 0);
        const QString colonna = it.key().section(QLatin1Char('.'), 1);
        std::optional<Riga>* riga = tabella == "Lavorazioni" ? &c.lavorazioni
                                    : tabella == "Materiali" ? &c.materiali
                                    : tabella == "Costi"     ? &c.costi
                                                             : nullptr;
        if (riga)
            (**riga)[colonna] = it.value();
        else
            c.revisione.importi[colonna] = it.value();
    }
    c.revisione.codice = 17;
    c.revisione.numero = 3;
    c.revisione.data = QStringLiteral("2026-03-09T10:15:00");
    c.revisione.utente = QStringLiteral("mrossi");
    return c;
}

// The captions the register's window gives the revisions window: the export's headings.
Confronto::Didascalie didascalie() {
    Confronto::Didascalie d;
    const QList<ColonnaEsportata> colonne = Archivio::colonneEsportate();
    const QStringList testate = Esportazione::intestazioni();
    for (int i = 0; i < colonne.size() && i < testate.size(); ++i)
        d.insert(colonne[i].tabella + QLatin1Char('.') + colonne[i].colonna, testate[i]);
    return d;
}

// The text in reading order, without the feet, whitespace made single: a line the layout wrapped
// or a page break inside a paragraph reads as one space.
QString testoCorrente(const QString& pdf) {
    const QStringList righe = Poppler::esegui(QStringLiteral("pdftotext"),
                                              {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                               QStringLiteral("-")})
                                  .split(QLatin1Char('\n'));
    QStringList corpo;
    for (const QString& r : righe)
        if (!r.contains(QStringLiteral("uso interno")) &&
            !QRegularExpression(QStringLiteral("^\\s*Pagina \\d+ di \\d+\\s*$")).match(r).hasMatch())
            corpo << r;
    return corpo.join(QLatin1Char(' ')).simplified();
}

} // namespace

class TestDistintaCalcolo : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(italiano()); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void ogniImportoConLaSuaFormula();
    void destinazioneImpossibile();
    void dallaFinestraDelleRevisioni();
};

void TestDistintaCalcolo::ogniImportoConLaSuaFormula() {
    const CopiaRevisione copia = esempio();
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(DistintaCalcolo::nomeFile(17, 3, QStringLiteral("Coperchio")));
    const Esito<int> pagine = DistintaCalcolo(copia, QStringLiteral("Coperchio"), didascalie()).esportaPdf(pdf);
    QVERIFY2(pagine, qPrintable(pagine.errore()));
    QCOMPARE(Poppler::info(pdf, "Pages"), QString::number(*pagine));
    QCOMPARE(QDir(cartella.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(pdf).fileName()});

    // To look at it: the document is kept where this variable says.
    if (qEnvironmentVariableIsSet("OFFERTIX_PDF_DISTINTA"))
        QFile::copy(pdf, qEnvironmentVariable("OFFERTIX_PDF_DISTINTA"));
    const QString testo = testoCorrente(pdf);
    QVERIFY2(testo.contains(QStringLiteral("Distinta di calcolo, modello 17 Coperchio, revisione 3 del 09/03/2026 10:15")),
             qPrintable(testo.left(400)));

    // The trace made here, apart from the document: each of its steps is in the text.
    const Traccia traccia = Spiegazione::traccia(copia, didascalie());
    int delRiepilogo = 0, letture = 0, tariffe = 0;
    for (const Passo& p : traccia.passi()) {
        if (!p.campo.isEmpty() && !p.campo.contains(QLatin1Char('.')))
            ++delRiepilogo;
        const QString importo =
            QStringLiteral("%1 = %2").arg(p.didascalia, frmDettaglioCalcolo::mostra(p.risultato, p.unita)).simplified();
        QVERIFY2(testo.contains(importo), qPrintable(importo));
        const QString formula = QStringLiteral("= %1").arg(p.formula).simplified();
        QVERIFY2(testo.contains(importo + QLatin1Char(' ') + formula), qPrintable(importo + " / " + formula));
        for (const Operando& o : p.operandi) {
            const QString simbolo = Traccia::simbolo(o.operazione);
            const QString operando = QStringLiteral("%1%2: %3")
                                         .arg(simbolo.isEmpty() ? QString() : simbolo + QLatin1Char(' '), o.didascalia,
                                              frmDettaglioCalcolo::mostra(o.valore, o.unita))
                                         .simplified();
            QVERIFY2(testo.contains(operando), qPrintable(operando));
            if (o.origine.tipo == Origine::Tipo::Parametro) {
                ++tariffe;
                QVERIFY2(testo.contains(QStringLiteral("Parametro %1, %2").arg(o.origine.parametro).arg(o.didascalia)),
                         qPrintable(o.didascalia));
            }
            if (o.origine.tipo == Origine::Tipo::Lettura)
                ++letture;
        }
    }
    // The summary's eleven amounts at least, rates and a reading from the worked example.
    QVERIFY2(delRiepilogo >= 11, qPrintable(QString::number(delRiepilogo)));
    QVERIFY(tariffe > 0);
    QVERIFY(letture > 0);
    QVERIFY(testo.contains(QStringLiteral("file d'origine non noto")));

    // Numbered pages, each its own number; more than one for the worked example.
    QVERIFY(*pagine >= 2);
    for (int i = 1; i <= *pagine; ++i) {
        const QString pagina = Poppler::testo(pdf, i);
        QVERIFY2(pagina.contains(QStringLiteral("Pagina %1 di %2").arg(i).arg(*pagine)), qPrintable(pagina));
    }
    const auto caratteri = Poppler::caratteri(pdf);
    QVERIFY(!caratteri.isEmpty());
    for (const auto& [nome, incorporato] : caratteri)
        QVERIFY2(incorporato, qPrintable(nome));
}

void TestDistintaCalcolo::destinazioneImpossibile() {
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("manca/distinta.pdf"));
    const Esito<int> pagine = DistintaCalcolo(esempio(), QStringLiteral("Coperchio"), didascalie()).esportaPdf(pdf);
    QVERIFY(!pagine);
    QVERIFY2(pagine.errore().startsWith(QStringLiteral("la cartella ")), qPrintable(pagine.errore()));
    QVERIFY(!QFile::exists(pdf));
}

void TestDistintaCalcolo::dallaFinestraDelleRevisioni() {
    ArchivioTemporaneo db;
    FintiMessaggi messaggi;
    frmRevisioni f(db.archivio(), messaggi, 17, QStringLiteral("Coperchio"), didascalie());
    auto* pulsante = f.findChild<QPushButton*>(QStringLiteral("cmdDistinta"));
    QVERIFY(pulsante);
    QCOMPARE(pulsante->text(), QStringLiteral("&Distinta di calcolo..."));
    bool chiesto = false;
    f.percorsoDistinta = [&](QWidget*, const QString&) {
        chiesto = true;
        return QString();
    };
    // No revision chosen: it says so, and asks for no file.
    pulsante->click();
    QCOMPARE(messaggi.testi(), QStringList{QStringLiteral("Seleziona una revisione !")});
    QVERIFY(!chiesto);
}

QTEST_MAIN(TestDistintaCalcolo)
#include "test_distintacalcolo.moc"

// libxlsxwriter loaded at the first XLSX export: not in the process before, the export
// written through the system's library then, its refusals told with the library's words, and
// an Italian reason naming the library when it cannot be loaded or lacks a function.

#include "register/esportazione.h"
#include "register/lettorezip.h"
#include "register/scrittoreexcel.h"
#include "tests/register/registroprova.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/librerie.h"

#include <QFile>
#include <QTest>

using namespace offertix;

class TestScrittoreExcel : public QObject {
    Q_OBJECT

private slots:
    void caricataAllaPrimaEsportazione();
    void librerieInutilizzabili_data();
    void librerieInutilizzabili();
    void lettoreZip();
};

void TestScrittoreExcel::caricataAllaPrimaEsportazione() {
#ifndef Q_OS_LINUX
    QSKIP("le mappe del processo si leggono su Linux");
#endif
    ArchivioTemporaneo db;
    prova::riempi(db);
    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    // A CSV export needs no workbook: the library stays out.
    const auto csv = Esportazione::scrivi(
        db.archivio(), std::nullopt, cartella.filePath(QStringLiteral("e.csv")), Esportazione::Formato::Csv);
    QVERIFY2(csv, qPrintable(csv.errore()));
    QVERIFY2(!prova::libreriaCaricata(QStringLiteral("libxlsxwriter.so")),
             "libxlsxwriter caricata prima di ogni uso");

    const QString percorso = cartella.filePath(QStringLiteral("e.xlsx"));
    const auto xlsx =
        Esportazione::scrivi(db.archivio(), std::nullopt, percorso, Esportazione::Formato::Xlsx);
    QVERIFY2(xlsx, qPrintable(xlsx.errore()));
    QCOMPARE(*xlsx, *csv);
    QVERIFY(prova::libreriaCaricata(QStringLiteral("libxlsxwriter.so.4")));
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(4), QByteArray("PK\x03\x04")); // a workbook is a zip archive

    // A writer of its own: a row past the sheet's last is refused with the library's words.
    auto scrittore = ScrittoreExcel::crea();
    QVERIFY2(scrittore, qPrintable(scrittore.errore()));
    QVERIFY((*scrittore)->apri(cartella.filePath(QStringLiteral("r.xlsx")), cartella.path(), "Foglio"));
    QVERIFY((*scrittore)->numero(0, 0, 1.5, ScrittoreExcel::Stile::Importo));
    QVERIFY(!(*scrittore)->numero(1048576, 0, 1, ScrittoreExcel::Stile::Normale));
    QCOMPARE((*scrittore)->guasto().tipo, ScrittoreExcel::Guasto::Tipo::TroppeRighe);
    QCOMPARE((*scrittore)->guasto().testo, QStringLiteral("Worksheet row or column index out of range."));
    QVERIFY((*scrittore)->chiudi());
    QVERIFY2((*scrittore)->rileggi(1, 1), "a whole workbook read back as cut short");
    QVERIFY(!(*scrittore)->rileggi(2, 1));
}

void TestScrittoreExcel::librerieInutilizzabili_data() {
    QTest::addColumn<QString>("libreria");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("assente") << QStringLiteral("libxlsxwriter-assente.so.4")
                             << QStringLiteral(
                                    "la libreria per i file Excel (libxlsxwriter-assente.so.4, pacchetto "
                                    "libxlsxwriter4) non si può caricare: ");
    // A library of the system that is not libxlsxwriter: the first function it lacks is named.
    QTest::newRow("un'altra libreria")
        << QStringLiteral("libsqlite3.so.0")
        << QStringLiteral("la libreria per i file Excel (libsqlite3.so.0) non ha la "
                          "funzione workbook_new_opt: il pacchetto libxlsxwriter4 "
                          "installato è troppo vecchio");
}

void TestScrittoreExcel::librerieInutilizzabili() {
    QFETCH(QString, libreria);
    QFETCH(QString, atteso);
    const auto f = ScrittoreExcel::crea(libreria);
    QVERIFY(!f);
    QVERIFY2(f.errore().startsWith(atteso), qPrintable(f.errore()));
}

// minizip, which reads the written workbook back: the system's, and a reason when it is missing.
void TestScrittoreExcel::lettoreZip() {
    const auto z = LettoreZip::carica();
    QVERIFY2(z, qPrintable(z.errore()));
    QCOMPARE(*z, *LettoreZip::carica());
    const auto assente = LettoreZip::caricaDa(QStringLiteral("libminizip-assente.so.1"));
    QVERIFY(!assente);
    QVERIFY2(assente.errore().startsWith(QStringLiteral("la libreria per rileggere i file Excel "
                                                        "(libminizip-assente.so.1, pacchetto libminizip1) "
                                                        "non si può caricare: ")),
             qPrintable(assente.errore()));
    const auto altra = LettoreZip::caricaDa(QStringLiteral("libsqlite3.so.0"));
    QVERIFY(!altra);
    QVERIFY2(altra.errore().contains(QStringLiteral("non ha la funzione unzOpen64")),
             qPrintable(altra.errore()));
}

QTEST_MAIN(TestScrittoreExcel)
#include "test_scrittoreexcel.moc"

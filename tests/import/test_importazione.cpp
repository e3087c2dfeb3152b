// Importing an old Access file: exact values in their stored order, texts holding numbers
// read with the writer's decimal separator, what is missing or extra reported, what cannot be
// taken over exactly refusing the import with nothing written; and the executable around it.

#include "import/importazione.h"
#include "import/lettorejet.h"
#include "tests/import/archiviogrande.h"
#include "tests/import/generatorejet.h"
#include "tests/import/vecchioarchivio.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace offertix;
using namespace offertix::prova;
using Jet::Tipo;

Q_DECLARE_METATYPE(offertix::prova::Formato)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(QList<offertix::prova::TabellaGen>)

namespace {

// Every row of a query on the file, each as its list of columns.
QList<QVariantList> interroga(const QString& percorso, const QString& istruzione) {
    QList<QVariantList> righe;
    const QString nome = QStringLiteral("verifica-importazione");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(percorso);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            qFatal("verifica: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        if (!q.exec(istruzione))
            qFatal("verifica: %s: %s", qPrintable(istruzione), qPrintable(q.lastError().text()));
        while (q.next()) {
            QVariantList riga;
            for (int i = 0; i < q.record().count(); ++i)
                riga << q.value(i);
            righe << riga;
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return righe;
}

QVariantList colonna(const QString& percorso, const QString& istruzione) {
    QVariantList valori;
    for (const QVariantList& r : interroga(percorso, istruzione))
        valori << r.value(0);
    return valori;
}

QByteArray impronta(const QString& percorso) {
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

Resoconto importaFile(const QString& vecchio, const QString& nuovo, QChar decimale) {
    const auto letto = LettoreJet::leggi(vecchio, Importazione::tabelle());
    if (!letto) {
        Resoconto r;
        r.errore = letto.errore();
        return r;
    }
    return Importazione::importa(*letto, nuovo, decimale);
}

bool contiene(const QList<ValoreSegnalato>& valori, const QString& tabella, const QString& codice,
              const QString& colonna) {
    for (const ValoreSegnalato& v : valori)
        if (v.tabella == tabella && v.codice == codice && v.colonna == colonna)
            return true;
    return false;
}

// The folder holds nothing but the named files: no temporary file is left behind.
QStringList contenuto(const QTemporaryDir& cartella) {
    return QDir(cartella.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString importatore() {
    return QStringLiteral(OFFERTIX_IMPORT);
}

} // namespace

class TestImportazione : public QObject {
    Q_OBJECT

private slots:
    void leggiNumero_data();
    void leggiNumero();
    void archivioCompleto_data();
    void archivioCompleto();
    void separatoreDiUnAltraMacchina();
    void rifiutata_data();
    void rifiutata();
    void nomiSenzaMaiuscoleETabellaMancante();
    void nonSovrascrive();
    void nessunaTabellaDiOffertix();
    void eseguibile_data();
    void eseguibile();
    void eseguibileNonSovrascrive();
    void eseguibileArchivioGrande();
    void separatoreDellUtente_data();
    void separatoreDellUtente();
    void eseguibileArgomenti_data();
    void eseguibileArgomenti();
    void letturaInterrotta();
    void letturaSenzaFine();
    void campoCalcolato();
    void testoLungo();
    void importatoreInterrotto_data();
    void importatoreInterrotto();
    void importatoreUcciso_data();
    void importatoreUcciso();
    void danneggiato_data();
    void danneggiato();
    void eseguibileDanneggiato();
    void memoriaSenzaFine();
    void numeroTroppoGrande_data();
    void numeroTroppoGrande();
    void avvisiDelResoconto();
    void cartellaDiLavoroRifiutata();
    void cartellaDiLavoroOccupata_data();
    void cartellaDiLavoroOccupata();
};

void TestImportazione::leggiNumero_data() {
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QChar>("decimale");
    QTest::addColumn<std::optional<double>>("atteso");
    const QChar v(QLatin1Char(',')), p(QLatin1Char('.'));
    QTest::newRow("virgola") << "12,5" << v << std::optional<double>(12.5);
    QTest::newRow("intero") << "140" << v << std::optional<double>(140);
    QTest::newRow("punto con virgola") << "7.8" << v << std::optional<double>();
    QTest::newRow("virgola con punto") << "7,8" << p << std::optional<double>();
    QTest::newRow("punto") << "7.8" << p << std::optional<double>(7.8);
    QTest::newRow("esponente") << "1,5E-05" << v << std::optional<double>(1.5e-5);
    QTest::newRow("esponente grande")
        << "1,23456789012346E+15" << v << std::optional<double>(1.23456789012346e15);
    QTest::newRow("negativo") << "-2,5" << v << std::optional<double>(-2.5);
    QTest::newRow("piu") << "+3" << v << std::optional<double>(3);
    QTest::newRow("senza zero") << ",5" << v << std::optional<double>(0.5);
    QTest::newRow("spazi attorno") << " 4,25 " << v << std::optional<double>(4.25);
    QTest::newRow("un terzo") << "0,333333333333333" << v << std::optional<double>(0.333333333333333);
    QTest::newRow("migliaia") << "1.000,5" << v << std::optional<double>();
    QTest::newRow("due virgole") << "1,2,3" << v << std::optional<double>();
    QTest::newRow("parola") << "dieci" << v << std::optional<double>();
    QTest::newRow("vuoto") << "" << v << std::optional<double>();
    QTest::newRow("solo virgola") << "," << v << std::optional<double>();
    QTest::newRow("infinito") << "1E+999" << v << std::optional<double>();
}

void TestImportazione::leggiNumero() {
    QFETCH(QString, testo);
    QFETCH(QChar, decimale);
    QFETCH(std::optional<double>, atteso);
    QCOMPARE(Importazione::leggiNumero(testo, decimale), atteso);
}

void TestImportazione::archivioCompleto_data() {
    QTest::addColumn<Formato>("formato");
    QTest::newRow("Jet 3") << Formato::Jet3;
    QTest::newRow("Jet 4") << Formato::Jet4;
}

void TestImportazione::archivioCompleto() {
    QFETCH(Formato, formato);
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("Offertix.mdb"));
    const QString nuovo = cartella.filePath(QStringLiteral("Nuovo.mdb"));
    QVERIFY(scriviJet(vecchio, formato, vecchioArchivio(formato)));
    const QByteArray prima = impronta(vecchio);
    const Resoconto r = importaFile(vecchio, nuovo, QLatin1Char(','));
    QVERIFY2(r.riuscito(), qPrintable(r.testo()));
    QCOMPARE(impronta(vecchio), prima);
    QCOMPARE(contenuto(cartella), (QStringList{QStringLiteral("Nuovo.mdb"), QStringLiteral("Offertix.mdb")}));

    // The register in stored order: the grown row where it was, the deleted one gone, NULL
    // and the empty description apart.
    const QList<QVariantList> modelli =
        interroga(nuovo, QStringLiteral("SELECT codice, descr, descr IS NULL FROM Modello ORDER BY rowid"));
    const QList<int> codici = {3, 1, 8, 2, 5, 4, 10, 11, 12, 13, 14, 15};
    QCOMPARE(modelli.size(), codici.size());
    for (int i = 0; i < codici.size(); ++i)
        QCOMPARE(modelli[i][0].toInt(), codici[i]);
    QCOMPARE(modelli[0][1].toString(), QStringLiteral("Coperchio scatola"));
    QCOMPARE(modelli[1][1].toString(), QStringLiteral("Scatola dell'elettricista"));
    QCOMPARE(modelli[2][2].toInt(), 1);
    QCOMPARE(modelli[3][2].toInt(), 0);
    QCOMPARE(modelli[3][1].toString(), QString());
    QCOMPARE(modelli[4][1].toString(), descrizioneSpeciale(formato));
    QCOMPARE(modelli[5][1].toString(), descrizioneStraniera(formato));
    QCOMPARE(modelli[11][1].toString(), QStringLiteral("Modello 15"));

    // Both parameter rows, the doubles exactly; the second one's missing code becomes 0.
    const QList<QVariantList> parametri = interroga(
        nuovo,
        QStringLiteral("SELECT codice, p1, p11, p12, p13, p21, p2 IS NULL FROM Parametri ORDER BY rowid"));
    QCOMPARE(parametri.size(), 2);
    QCOMPARE(parametri[0], (QVariantList{3, 50.0, 0.1 + 0.2, 1.0 / 3.0, 7.8, 35.0, 0}));
    QCOMPARE(parametri[1][0].toInt(), 0);
    QCOMPARE(parametri[1][1].toDouble(), 999.0);
    QCOMPARE(parametri[1][6].toInt(), 1);
    QVERIFY(contiene(r.nonRipresi, QStringLiteral("Parametri"), QString(), QStringLiteral("codice")));

    // Texts with a decimal comma, in a table whose definition counted no rows.
    const QList<QVariantList> costi =
        interroga(nuovo, QStringLiteral("SELECT codice, v1, v2, v3, v4, v5, quote(v2), quote(v3), quote(v4) "
                                        "FROM Costi ORDER BY rowid"));
    QCOMPARE(costi.size(), 2);
    QCOMPARE(costi[0].mid(0, 6), (QVariantList{3, 12.5, 437.5, 5.0, 10.0, 94.375}));
    QCOMPARE(costi[1][0].toInt(), 1);
    QCOMPARE(costi[1][1].toDouble(), 0.1);
    QCOMPARE(costi[1].mid(6),
             (QVariantList{QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("NULL")}));
    QCOMPARE(costi[1][5].toDouble(), -1.5e-5);
    QVERIFY(contiene(r.nonRipresi, QStringLiteral("Costi"), QStringLiteral("1"), QStringLiteral("v3")));

    const QList<QVariantList> lavorazioni = interroga(
        nuovo, QStringLiteral("SELECT codice, v1, v6, v22, v34, quote(v35), quote(v2) FROM Lavorazioni "
                              "ORDER BY rowid"));
    QCOMPARE(lavorazioni.size(), 2);
    QCOMPARE(lavorazioni[0], (QVariantList{3, 1.5, 0.1 + 0.2, 1.0 / 3.0, 51.0, QStringLiteral("NULL"),
                                           QStringLiteral("3.0")}));
    QCOMPARE(lavorazioni[1][0].toInt(), 1);
    QCOMPARE(lavorazioni[1][1].toDouble(), 100.0);
    QCOMPARE(lavorazioni[1][6].toString(), QStringLiteral("NULL"));

    // The option columns stay whole numbers.
    const QList<QVariantList> materiali = interroga(
        nuovo,
        QStringLiteral(
            "SELECT codice, v1, v23, p1, p2, p3, typeof(p1), typeof(p2) FROM Materiali ORDER BY rowid"));
    QCOMPARE(materiali.size(), 2);
    QCOMPARE(materiali[0],
             (QVariantList{3, 1.25, 23.25, 1, 2, 3, QStringLiteral("integer"), QStringLiteral("integer")}));
    QCOMPARE(materiali[1][3].toInt(), 2);
    QCOMPARE(materiali[1][7].toString(), QStringLiteral("null"));

    // Currency, single, byte, integer, long and double into numbers exactly; v11 is missing.
    const QList<QVariantList> totali = interroga(
        nuovo,
        QStringLiteral("SELECT codice, v1, v2, v3, v4, v5, v6, v9, quote(v11) FROM Totali ORDER BY rowid"));
    QCOMPARE(totali.size(), 2);
    QCOMPARE(totali[0], (QVariantList{3, 1234.5678, double(0.1f), 200.0, -300.0, 100000.0, 1.0 / 3.0, 9.0,
                                      QStringLiteral("NULL")}));
    QCOMPARE(totali[1][0].toInt(), 0);
    QCOMPARE(totali[1][7].toDouble(), 0.0);

    // The report: rows per table, the column missing, the column left out with its values.
    const QList<QPair<QString, qsizetype>> righe = {
        {QStringLiteral("Modello"), 12},    {QStringLiteral("Parametri"), 2}, {QStringLiteral("Costi"), 2},
        {QStringLiteral("Lavorazioni"), 2}, {QStringLiteral("Materiali"), 2}, {QStringLiteral("Totali"), 2}};
    QCOMPARE(r.righe, righe);
    QVERIFY2(r.avvisi.join(QLatin1Char('\n')).contains(QStringLiteral("Totali manca la colonna v11")),
             qPrintable(r.testo()));
    QVERIFY(r.avvisi.join(QLatin1Char('\n')).contains(QStringLiteral("colonna note")));
    QVERIFY(contiene(r.nonRipresi, QStringLiteral("Modello"), QStringLiteral("1"), QStringLiteral("note")));
    QVERIFY(r.testo().contains(QStringLiteral("Modello, codice 1, colonna note: \"da rivedere\"")));
    QVERIFY(r.testo().contains(QStringLiteral("  Modello: 12")));
}

void TestImportazione::separatoreDiUnAltraMacchina() {
    // The same file read as if its texts had been written with a decimal point.
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("Offertix.mdb"));
    const QString nuovo = cartella.filePath(QStringLiteral("Nuovo.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet4, vecchioArchivio(Formato::Jet4)));
    const Resoconto r = importaFile(vecchio, nuovo, QLatin1Char('.'));
    QVERIFY(!r.riuscito());
    QVERIFY(!QFile::exists(nuovo));
    QCOMPARE(contenuto(cartella), QStringList{QStringLiteral("Offertix.mdb")});
    QVERIFY(contiene(r.ostacoli, QStringLiteral("Costi"), QStringLiteral("3"), QStringLiteral("v1")));
    QVERIFY(contiene(r.ostacoli, QStringLiteral("Costi"), QStringLiteral("1"), QStringLiteral("v5")));
    // "5" and "10" read the same with either separator.
    QVERIFY(!contiene(r.ostacoli, QStringLiteral("Costi"), QStringLiteral("3"), QStringLiteral("v3")));
    QVERIFY2(r.testo().contains(QStringLiteral("Costi, codice 3, colonna v1: \"12,5\"")),
             qPrintable(r.testo()));
    QVERIFY(r.testo().startsWith(QStringLiteral("Importazione rifiutata")));
}

void TestImportazione::rifiutata_data() {
    QTest::addColumn<QList<TabellaGen>>("tabelle");
    QTest::addColumn<QString>("tabella");
    QTest::addColumn<QString>("codice");
    QTest::addColumn<QString>("colonna");
    const ValoreGen nullo = std::monostate{};
    const QList<ColonnaGen> costi = {{QStringLiteral("codice"), Tipo::Lungo},
                                     {QStringLiteral("v1"), Tipo::Doppio}};
    QTest::newRow("codice ripetuto")
        << QList<TabellaGen>{{QStringLiteral("Costi"),
                              costi,
                              {{{qint64(4), 1.0}}, {{qint64(5), 2.0}}, {{qint64(4), 3.0}}}}}
        << "Costi"
        << "4"
        << "codice";
    QTest::newRow("modello ripetuto")
        << QList<TabellaGen>{{QStringLiteral("Modello"),
                              {{QStringLiteral("codice"), Tipo::Intero},
                               {QStringLiteral("descr"), Tipo::Testo}},
                              {{{qint64(7), QStringLiteral("a")}}, {{qint64(7), QStringLiteral("b")}}}}}
        << "Modello"
        << "7"
        << "codice";
    QTest::newRow("colonna codice mancante")
        << QList<TabellaGen>{{QStringLiteral("Costi"), {{QStringLiteral("v1"), Tipo::Doppio}}, {{{1.0}}}}}
        << "Costi"
        << ""
        << "codice";
    QTest::newRow("senza codice") << QList<TabellaGen>{{QStringLiteral("Costi"), costi, {{{nullo, 1.0}}}}}
                                  << "Costi"
                                  << ""
                                  << "codice";
    QTest::newRow("codice con la virgola") << QList<TabellaGen>{{QStringLiteral("Totali"),
                                                                 {{QStringLiteral("codice"), Tipo::Doppio},
                                                                  {QStringLiteral("v1"), Tipo::Doppio}},
                                                                 {{{2.5, 1.0}}}}}
                                           << "Totali"
                                           << "2.5"
                                           << "codice";
    QTest::newRow("oggetto OLE") << QList<TabellaGen>{{QStringLiteral("Costi"),
                                                       {{QStringLiteral("codice"), Tipo::Lungo},
                                                        {QStringLiteral("v2"), Tipo::Ole}},
                                                       {{{qint64(6), QByteArray("\x01\x02", 2)}}}}}
                                 << "Costi"
                                 << "6"
                                 << "v2";
    QTest::newRow("data") << QList<TabellaGen>{{QStringLiteral("Lavorazioni"),
                                                {{QStringLiteral("codice"), Tipo::Lungo},
                                                 {QStringLiteral("v3"), Tipo::DataOra}},
                                                {{{qint64(6), 45000.5}}}}}
                          << "Lavorazioni"
                          << "6"
                          << "v3";
    QTest::newRow("descrizione numerica") << QList<TabellaGen>{{QStringLiteral("Modello"),
                                                                {{QStringLiteral("codice"), Tipo::Lungo},
                                                                 {QStringLiteral("descr"), Tipo::Lungo}},
                                                                {{{qint64(6), qint64(12)}}}}}
                                          << "Modello"
                                          << "6"
                                          << "descr";
    QTest::newRow("testo non numero")
        << QList<TabellaGen>{{QStringLiteral("Parametri"),
                              {{QStringLiteral("codice"), Tipo::Lungo}, {QStringLiteral("p4"), Tipo::Testo}},
                              {{{qint64(0), QStringLiteral("14 euro")}}}}}
        << "Parametri"
        << "0"
        << "p4";
}

void TestImportazione::rifiutata() {
    QFETCH(QList<TabellaGen>, tabelle);
    QFETCH(QString, tabella);
    QFETCH(QString, codice);
    QFETCH(QString, colonna);
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("vecchio.mdb"));
    const QString nuovo = cartella.filePath(QStringLiteral("nuovo.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet4, tabelle));
    const Resoconto r = importaFile(vecchio, nuovo, QLatin1Char(','));
    QVERIFY(!r.riuscito());
    QVERIFY2(contiene(r.ostacoli, tabella, codice, colonna), qPrintable(r.testo()));
    QCOMPARE(contenuto(cartella), QStringList{QStringLiteral("vecchio.mdb")});
}

void TestImportazione::nomiSenzaMaiuscoleETabellaMancante() {
    const QList<TabellaGen> tabelle = {
        {QStringLiteral("MODELLO"),
         {{QStringLiteral("CODICE"), Tipo::Lungo}, {QStringLiteral("Descr"), Tipo::Testo}},
         {{{qint64(9), QStringLiteral("Maniglia")}}, {{qint64(4), QStringLiteral("Tappo")}}}},
        {QStringLiteral("costi"),
         {{QStringLiteral("Codice"), Tipo::Lungo}, {QStringLiteral("V2"), Tipo::Doppio}},
         {{{qint64(9), 2.25}}}},
        {QStringLiteral("Appunti"), {{QStringLiteral("testo"), Tipo::Testo}}, {{{QStringLiteral("x")}}}}};
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("vecchio.mdb"));
    const QString nuovo = cartella.filePath(QStringLiteral("nuovo.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet3, tabelle));
    const Resoconto r = importaFile(vecchio, nuovo, QLatin1Char(','));
    QVERIFY2(r.riuscito(), qPrintable(r.testo()));
    QCOMPARE(colonna(nuovo, QStringLiteral("SELECT descr FROM Modello ORDER BY rowid")),
             (QVariantList{QStringLiteral("Maniglia"), QStringLiteral("Tappo")}));
    QCOMPARE(interroga(nuovo, QStringLiteral("SELECT codice, v2, quote(v1) FROM Costi")),
             (QList<QVariantList>{{9, 2.25, QStringLiteral("NULL")}}));
    const QString avvisi = r.avvisi.join(QLatin1Char('\n'));
    QVERIFY2(avvisi.contains(QStringLiteral("La tabella Lavorazioni non c'è nel file")), qPrintable(avvisi));
    QVERIFY(avvisi.contains(QStringLiteral("La tabella Appunti non è di Offertix")));
    QVERIFY(avvisi.contains(QStringLiteral("Nella tabella Costi manca la colonna v1")));
    QVERIFY(!avvisi.contains(QStringLiteral("colonna V2")));
    QCOMPARE(r.righe.value(2), qMakePair(QStringLiteral("Costi"), qsizetype(1)));
    QCOMPARE(r.righe.value(3), qMakePair(QStringLiteral("Lavorazioni"), qsizetype(0)));
}

void TestImportazione::nonSovrascrive() {
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("vecchio.mdb"));
    const QString nuovo = cartella.filePath(QStringLiteral("nuovo.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet4, vecchioArchivio(Formato::Jet4)));
    QFile f(nuovo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("dati di qualcun altro");
    f.close();
    const Resoconto r = importaFile(vecchio, nuovo, QLatin1Char(','));
    QVERIFY(!r.riuscito());
    QVERIFY(r.errore.contains(QStringLiteral("esiste già")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("dati di qualcun altro"));
    QCOMPARE(contenuto(cartella), (QStringList{QStringLiteral("nuovo.mdb"), QStringLiteral("vecchio.mdb")}));
}

void TestImportazione::eseguibile_data() {
    QTest::addColumn<Formato>("formato");
    QTest::addColumn<QStringList>("opzioni");
    QTest::newRow("Jet 3 virgola") << Formato::Jet3
                                   << QStringList{QStringLiteral("--decimale"), QStringLiteral(",")};
    QTest::newRow("Jet 4 virgola") << Formato::Jet4 << QStringList{QStringLiteral("--decimale=,")};
}

void TestImportazione::eseguibile() {
    QFETCH(Formato, formato);
    QFETCH(QStringList, opzioni);
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("Offertix.mdb"));
    const QString nuovo = cartella.filePath(QStringLiteral("convertito.mdb"));
    QVERIFY(scriviJet(vecchio, formato, vecchioArchivio(formato)));
    const QByteArray prima = impronta(vecchio);
    QProcess p;
    p.start(importatore(), QStringList{vecchio, nuovo} + opzioni);
    QVERIFY(p.waitForFinished(60000));
    const QString uscita = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == 0, qPrintable(uscita + QString::fromUtf8(p.readAllStandardError())));
    QVERIFY(uscita.contains(QStringLiteral("Importazione riuscita.")));
    QVERIFY(uscita.contains(QStringLiteral("  Modello: 12\n")));
    QVERIFY(uscita.contains(QStringLiteral("separatore decimale \",\"")));
    QCOMPARE(impronta(vecchio), prima);
    QCOMPARE(colonna(nuovo, QStringLiteral("SELECT v1 FROM Costi ORDER BY rowid")),
             (QVariantList{12.5, 0.1}));
    QCOMPARE(colonna(nuovo, QStringLiteral("SELECT codice FROM Modello ORDER BY rowid")).size(), 12);
    QCOMPARE(contenuto(cartella),
             (QStringList{QStringLiteral("Offertix.mdb"), QStringLiteral("convertito.mdb")}));
}

// A file past the reach of a usage map in the row, through the importer and its reading
// process: every row of every table, in order, with its values.
void TestImportazione::eseguibileArchivioGrande() {
    const int modelli = 4000;
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("Offertix.mdb"));
    const QString nuovo = cartella.filePath(QStringLiteral("convertito.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet4, archivioGrande(modelli)));
    QProcess p;
    p.start(importatore(), {vecchio, nuovo, QStringLiteral("--decimale"), QStringLiteral(",")});
    QVERIFY(p.waitForFinished(120000));
    const QString uscita = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(p.exitCode() == 0, qPrintable(uscita + QString::fromUtf8(p.readAllStandardError())));
    for (const QString& t :
         {QStringLiteral("Modello"), QStringLiteral("Costi"), QStringLiteral("Lavorazioni"),
          QStringLiteral("Materiali"), QStringLiteral("Totali")})
        QVERIFY2(uscita.contains(QStringLiteral("  %1: %2\n").arg(t).arg(modelli)), qPrintable(uscita));
    QVERIFY(uscita.contains(QStringLiteral("  Parametri: 1\n")));
    const QVariantList codici =
        colonna(nuovo, QStringLiteral("SELECT codice FROM Lavorazioni ORDER BY rowid"));
    QCOMPARE(codici.size(), modelli);
    for (int n = 0; n < modelli; ++n)
        QCOMPARE(codici[n].toInt(), n + 1);
    for (int k : {1, 17, 35}) {
        const QVariantList valori =
            colonna(nuovo, QStringLiteral("SELECT v%1 FROM Lavorazioni ORDER BY rowid").arg(k));
        QCOMPARE(valori.size(), modelli);
        for (int n = 0; n < modelli; ++n) {
            const auto atteso = valoreGrande(n + 1, k);
            QCOMPARE(valori[n].isNull(), !atteso.has_value());
            if (atteso)
                QCOMPARE(valori[n].toDouble(), *atteso);
        }
    }
    const QVariantList descr = colonna(nuovo, QStringLiteral("SELECT descr FROM Modello ORDER BY rowid"));
    QCOMPARE(descr.size(), modelli);
    QCOMPARE(descr.last().toString(), QStringLiteral("Stampo %1, cassetto a due impronte").arg(modelli));
}

void TestImportazione::eseguibileNonSovrascrive() {
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("Offertix.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet4, vecchioArchivio(Formato::Jet4)));
    const QByteArray prima = impronta(vecchio);
    QProcess p;
    // The old file as its own target: refused, and the file is as it was.
    p.start(importatore(), {vecchio, vecchio});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("esiste già")));
    QCOMPARE(impronta(vecchio), prima);
}

void TestImportazione::separatoreDellUtente_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("stato");
    QTest::newRow("italiano: virgola") << "it_IT.UTF-8" << 0;
    QTest::newRow("C: punto") << "C.UTF-8" << 1;
}

void TestImportazione::separatoreDellUtente() {
    // Without --decimale the texts are read with the separator of the user's settings.
    QFETCH(QString, locale);
    QFETCH(int, stato);
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("Offertix.mdb"));
    const QString nuovo = cartella.filePath(QStringLiteral("nuovo.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet3, vecchioArchivio(Formato::Jet3)));
    QProcess p;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("LC_ALL"), locale);
    ambiente.insert(QStringLiteral("LANG"), locale);
    p.setProcessEnvironment(ambiente);
    p.start(importatore(), {vecchio, nuovo});
    QVERIFY(p.waitForFinished(60000));
    const QString uscita = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(p.exitCode() == stato, qPrintable(uscita));
    QCOMPARE(QFile::exists(nuovo), stato == 0);
}

void TestImportazione::eseguibileArgomenti_data() {
    QTest::addColumn<QStringList>("argomenti");
    QTest::addColumn<int>("stato");
    QTest::addColumn<QString>("testo");
    QTest::newRow("nessuno") << QStringList{} << 2 << "uso:";
    QTest::newRow("uno solo") << QStringList{QStringLiteral("%1/Offertix.mdb")} << 2 << "uso:";
    QTest::newRow("separatore strano")
        << QStringList{QStringLiteral("%1/Offertix.mdb"), QStringLiteral("%1/n.mdb"),
                       QStringLiteral("--decimale"), QStringLiteral(";")}
        << 2 << "--decimale";
    QTest::newRow("attesa strana") << QStringList{QStringLiteral("%1/Offertix.mdb"),
                                                  QStringLiteral("%1/n.mdb"), QStringLiteral("--attesa=mai")}
                                   << 2 << "--attesa";
    QTest::newRow("opzione sconosciuta") << QStringList{QStringLiteral("%1/Offertix.mdb"),
                                                        QStringLiteral("%1/n.mdb"), QStringLiteral("--forza")}
                                         << 2 << "opzione sconosciuta";
    QTest::newRow("file che manca") << QStringList{QStringLiteral("%1/manca.mdb"), QStringLiteral("%1/n.mdb")}
                                    << 1 << "non c'è";
    QTest::newRow("non Access") << QStringList{QStringLiteral("%1/testo.mdb"), QStringLiteral("%1/n.mdb")}
                                << 1 << "non è un database di Microsoft Access";
}

void TestImportazione::eseguibileArgomenti() {
    QFETCH(QStringList, argomenti);
    QFETCH(int, stato);
    QFETCH(QString, testo);
    QTemporaryDir cartella;
    QVERIFY(scriviJet(cartella.filePath(QStringLiteral("Offertix.mdb")), Formato::Jet4,
                      vecchioArchivio(Formato::Jet4)));
    QFile altro(cartella.filePath(QStringLiteral("testo.mdb")));
    QVERIFY(altro.open(QIODevice::WriteOnly));
    altro.write("non sono un database\n");
    altro.close();
    for (QString& a : argomenti)
        a.replace(QStringLiteral("%1"), cartella.path());
    QProcess p;
    p.start(importatore(), argomenti);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), stato);
    const QString uscita = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QVERIFY2(uscita.contains(testo), qPrintable(uscita));
    QVERIFY(!QFile::exists(cartella.filePath(QStringLiteral("n.mdb"))));
}

void TestImportazione::nessunaTabellaDiOffertix() {
    // What a damaged catalog reads as: tables, none of them the program's.
    const QList<TabellaGen> tabelle = {
        {QStringLiteral("Appunti"), {{QStringLiteral("testo"), Tipo::Testo}}, {{{QStringLiteral("x")}}}}};
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("vecchio.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet4, tabelle));
    const Resoconto r =
        importaFile(vecchio, cartella.filePath(QStringLiteral("nuovo.mdb")), QLatin1Char(','));
    QVERIFY(!r.riuscito());
    QVERIFY2(r.errore.contains(QStringLiteral("nessuna delle tabelle di Offertix")), qPrintable(r.errore));
    QCOMPARE(contenuto(cartella), QStringList{QStringLiteral("vecchio.mdb")});
}

void TestImportazione::letturaInterrotta() {
    // Table properties whose first block claims to be 2 GB long: libmdb 1.0.0 reads past its
    // buffer and the reading process dies. The importer reports it and leaves nothing behind.
    QList<TabellaGen> tabelle = vecchioArchivio(Formato::Jet4);
    tabelle[1].proprieta = QByteArray("MR2\0\xff\xff\xff\x7f\x80\x00", 10) + QByteArray(64, '\0');
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("Offertix.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet4, tabelle));
    const QByteArray prima = impronta(vecchio);
    QProcess p;
    // In a build with AddressSanitizer the reading process would report libmdb's fault instead
    // of dying of it: here it is to die, as it does in the program.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    if (ambiente.contains(QStringLiteral("ASAN_OPTIONS")))
        ambiente.insert(QStringLiteral("ASAN_OPTIONS"),
                        ambiente.value(QStringLiteral("ASAN_OPTIONS")) +
                            QStringLiteral(":handle_segv=0:detect_stack_use_after_return=0"));
    p.setProcessEnvironment(ambiente);
    p.start(importatore(),
            {vecchio, cartella.filePath(QStringLiteral("nuovo.mdb")), QStringLiteral("--decimale=,")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QString uscita = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(uscita.contains(QStringLiteral("la lettura del file si è interrotta")), qPrintable(uscita));
    QCOMPARE(impronta(vecchio), prima);
    QCOMPARE(contenuto(cartella), QStringList{QStringLiteral("Offertix.mdb")});
}

void TestImportazione::letturaSenzaFine() {
    // A properties block of length 0: libmdb 1.0.0 reads it over and over. The reading is
    // ended after the wait given, and nothing is left behind.
    QList<TabellaGen> tabelle = vecchioArchivio(Formato::Jet3);
    tabelle[4].proprieta = QByteArray("KKD\0\0\0\0\0\x80\x00", 10) + QByteArray(64, '\0');
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("Offertix.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet3, tabelle));
    const QByteArray prima = impronta(vecchio);
    QProcess p;
    p.start(importatore(), {vecchio, cartella.filePath(QStringLiteral("nuovo.mdb")),
                            QStringLiteral("--attesa"), QStringLiteral("2")});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 1);
    const QString uscita = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(uscita.contains(QStringLiteral("non è finita in 2 secondi")), qPrintable(uscita));
    QCOMPARE(impronta(vecchio), prima);
    QCOMPARE(contenuto(cartella), QStringList{QStringLiteral("Offertix.mdb")});
}

void TestImportazione::campoCalcolato() {
    // An Access 2010 calculated field in a column Offertix keeps: its value cannot be read,
    // so the conversion is refused and names it.
    const QList<TabellaGen> tabelle = {
        {QStringLiteral("Costi"),
         {{QStringLiteral("codice"), Tipo::Lungo}, {QStringLiteral("v1"), Tipo::Doppio, 50, true, true}},
         {{{qint64(6), 2.5}}}}};
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("vecchio.accdb"));
    const QString nuovo = cartella.filePath(QStringLiteral("nuovo.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Ace2010, tabelle));
    const Resoconto r = importaFile(vecchio, nuovo, QLatin1Char(','));
    QVERIFY(!r.riuscito());
    QVERIFY2(contiene(r.ostacoli, QStringLiteral("Costi"), QStringLiteral("6"), QStringLiteral("v1")),
             qPrintable(r.testo()));
    QVERIFY2(r.testo().contains(QStringLiteral("campo calcolato")), qPrintable(r.testo()));
    QCOMPARE(contenuto(cartella), QStringList{QStringLiteral("vecchio.accdb")});
}

void TestImportazione::testoLungo() {
    // A description of 40,000 characters over many long-value pages is taken over whole;
    // with its last page missing the conversion is refused, never done with a shortened text.
    QString descrizione;
    for (int i = 0; descrizione.size() < 40000; ++i)
        descrizione += QStringLiteral("Riga %1 della descrizione dello stampo.\n").arg(i);
    const QList<TabellaGen> tabelle = {
        {QStringLiteral("Modello"),
         {{QStringLiteral("codice"), Tipo::Lungo}, {QStringLiteral("descr"), Tipo::Memo}},
         {{{qint64(3), descrizione}}}}};
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("vecchio.mdb"));
    const QString nuovo = cartella.filePath(QStringLiteral("nuovo.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet4, tabelle));
    const Resoconto r = importaFile(vecchio, nuovo, QLatin1Char(','));
    QVERIFY2(r.riuscito(), qPrintable(r.testo()));
    QCOMPARE(colonna(nuovo, QStringLiteral("SELECT descr FROM Modello")), QVariantList{descrizione});

    const QString tagliato = cartella.filePath(QStringLiteral("tagliato.mdb"));
    const QByteArray file = generaJet(Formato::Jet4, tabelle);
    QFile f(tagliato);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file.left(file.size() - 4096));
    f.close();
    const QString altro = cartella.filePath(QStringLiteral("altro.mdb"));
    const Resoconto rifiutato = importaFile(tagliato, altro, QLatin1Char(','));
    QVERIFY(!rifiutato.riuscito());
    QVERIFY2(rifiutato.errore.contains(QStringLiteral("Modello")) &&
                 rifiutato.errore.contains(QStringLiteral("descr")),
             qPrintable(rifiutato.errore));
    QVERIFY(!QFile::exists(altro));
}

void TestImportazione::importatoreInterrotto_data() {
    QTest::addColumn<int>("segnale");
    QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

// The importer is killed while its reading process is stuck in a file that loops for ever: the
// reading process ends with it, and the data read, kept in the importer's folder beside the
// target in a file with no name for the owner only, goes with them; nothing goes to the
// system's temporary folder.
void TestImportazione::importatoreInterrotto() {
#ifndef Q_OS_LINUX
    QSKIP("the reading process is tied to its parent on Linux");
#else
    QFETCH(int, segnale);
    QList<TabellaGen> tabelle = vecchioArchivio(Formato::Jet3);
    tabelle[4].proprieta = QByteArray("KKD\0\0\0\0\0\x80\x00", 10) + QByteArray(64, '\0');
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("Offertix.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet3, tabelle));
    // A temporary folder of the importer's own, which must stay empty.
    QTemporaryDir temporanea;
    QProcess p;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("TMPDIR"), temporanea.path());
    p.setProcessEnvironment(ambiente);
    p.start(importatore(), {vecchio, cartella.filePath(QStringLiteral("nuovo.mdb")),
                            QStringLiteral("--attesa"), QStringLiteral("120")});
    QVERIFY(p.waitForStarted());
    const QString figli = QStringLiteral("/proc/%1/task/%1/children").arg(p.processId());
    const QString lavoro = cartella.filePath(QStringLiteral(".nuovo.mdb.importazione"));
    qint64 lettore = 0;
    QString passaggio; // the reading process's descriptor of the data it writes
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile f(figli);
            if (f.open(QIODevice::ReadOnly))
                lettore = f.readAll().trimmed().split(' ').value(0).toLongLong();
            const QString fd = QStringLiteral("/proc/%1/fd").arg(lettore);
            for (const QFileInfo& d :
                 QDir(fd).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
                if (d.symLinkTarget().startsWith(lavoro + QLatin1Char('/')))
                    passaggio = d.filePath();
            return lettore > 0 && !passaggio.isEmpty();
        }(),
        20000);
    // The data has no name: the system frees it with the last process holding it.
    QVERIFY2(QFile::symLinkTarget(passaggio).endsWith(QStringLiteral(" (deleted)")) ||
                 QFileInfo(passaggio).symLinkTarget().contains(QStringLiteral("/#")),
             qPrintable(QFileInfo(passaggio).symLinkTarget()));
    QCOMPARE(QFileInfo(passaggio).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    QCOMPARE(QFileInfo(lavoro).permissions() & 0x0777,
             QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    QCOMPARE(QDir(lavoro).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(QDir(temporanea.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());

    ::kill(pid_t(p.processId()), segnale);
    QVERIFY(p.waitForFinished(10000));
    // Gone, or a zombie waiting for whoever adopted it.
    const auto finito = [&] {
        QFile stato(QStringLiteral("/proc/%1/stat").arg(lettore));
        if (!stato.open(QIODevice::ReadOnly))
            return true;
        const QByteArray s = stato.readAll();
        return s.mid(s.lastIndexOf(')') + 2, 1) == "Z";
    };
    QTRY_VERIFY_WITH_TIMEOUT(finito(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(contenuto(cartella), QStringList{QStringLiteral("Offertix.mdb")}, 10000);
    // SIGTERM removes the importer's folder too; after SIGKILL it stays, empty, for the next run.
    if (segnale == SIGTERM)
        QVERIFY(!QFileInfo::exists(lavoro));
    else
        QCOMPARE(
            QDir(lavoro).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList());
#endif
}

void TestImportazione::importatoreUcciso_data() {
    QTest::addColumn<int>("segnale");
    QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

// A large import killed at random moments, over and over, to the same target: the target is
// absent or whole every time; SIGTERM leaves nothing beside it at once, and whatever a SIGKILL
// leaves the next run removes, so after a run that goes through the folder holds only the two
// files.
void TestImportazione::importatoreUcciso() {
#ifndef Q_OS_UNIX
    QSKIP("signals are Unix's");
#else
    QFETCH(int, segnale);
    const int modelli = 12000;
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("Offertix.mdb"));
    const QString nuovo = cartella.filePath(QStringLiteral("nuovo.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet4, archivioGrande(modelli)));
    const QStringList argomenti{vecchio, nuovo, QStringLiteral("--decimale"), QStringLiteral(",")};
    const auto tutto = [&] {
        return QDir(cartella.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    };
    const auto intero = [&] {
        return colonna(nuovo, QStringLiteral("SELECT count(*) FROM Totali")) == QVariantList{modelli} &&
               colonna(nuovo, QStringLiteral("PRAGMA integrity_check")) == QVariantList{QStringLiteral("ok")};
    };
    // How long a whole run takes, so that the kills fall all over it.
    QElapsedTimer orologio;
    orologio.start();
    {
        QProcess p;
        p.start(importatore(), argomenti);
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardOutput().constData());
    }
    const qint64 durata = orologio.elapsed();
    qInfo("a whole run: %lld ms", durata);
    QVERIFY(intero());
    QVERIFY(QFile::remove(nuovo));
    const quint32 seme = QRandomGenerator::global()->generate();
    QRandomGenerator caso(seme);
    const int prove = 25;
    int interrotte = 0;
    for (int i = 0; i < prove; ++i) {
        QProcess p;
        p.start(importatore(), argomenti);
        QVERIFY(p.waitForStarted());
        QTest::qWait(int(caso.bounded(qint64(durata * 11 / 10) + 1)));
        // Never kill(0): a run already reaped has no id, and 0 is this process's group.
        if (const qint64 pid = p.processId(); pid > 0)
            ::kill(pid_t(pid), segnale);
        QVERIFY(p.state() == QProcess::NotRunning || p.waitForFinished(20000));
        const bool ucciso = p.exitStatus() == QProcess::CrashExit;
        interrotte += ucciso;
        const QString quando = QStringLiteral("seme %1, prova %2").arg(seme).arg(i);
        if (QFileInfo::exists(nuovo)) {
            QVERIFY2(intero(), qPrintable(quando));
            QVERIFY(QFile::remove(nuovo));
        }
        if (segnale == SIGTERM && ucciso)
            QTRY_COMPARE_WITH_TIMEOUT(tutto(), QStringList{QStringLiteral("Offertix.mdb")}, 5000);
        else if (!ucciso)
            QVERIFY2(p.exitCode() == 0, qPrintable(quando + QLatin1Char(' ') + p.readAllStandardOutput()));
    }
    QVERIFY2(interrotte >= prove / 2,
             qPrintable(QStringLiteral("%1 of %2 runs stopped").arg(interrotte).arg(prove)));
    QProcess p;
    p.start(importatore(), argomenti);
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardOutput().constData());
    QVERIFY(intero());
    QCOMPARE(tutto(), (QStringList{QStringLiteral("Offertix.mdb"), QStringLiteral("nuovo.mdb")}));
    // The finished file has the mode of any new file of the user's (as SQLite makes it).
    const mode_t maschera = ::umask(0);
    ::umask(maschera);
    struct stat fatto {};
    QCOMPARE(::stat(QFile::encodeName(nuovo).constData(), &fatto), 0);
    QCOMPARE(fatto.st_mode & 0777, 0644 & ~maschera);
#endif
}

void TestImportazione::danneggiato_data() {
    QTest::addColumn<Formato>("formato");
    QTest::addColumn<QList<TabellaGen>>("tabelle");
    QTest::addColumn<QString>("atteso");
    const QList<ColonnaGen> modello = {{QStringLiteral("codice"), Tipo::Lungo},
                                       {QStringLiteral("descr"), Tipo::Testo}};
    const QList<RigaGen> tre = {{{qint64(1), QStringLiteral("a")}},
                                {{qint64(2), QStringLiteral("b")}},
                                {{qint64(3), QStringLiteral("c")}}};
    for (Formato f : {Formato::Jet3, Formato::Jet4}) {
        TabellaGen t{QStringLiteral("Modello"), modello, tre};
        t.righeInPiu = 2;
        QTest::addRow("righe mancanti, Jet %d", f == Formato::Jet3 ? 3 : 4)
            << f << QList<TabellaGen>{t}
            << QStringLiteral("la tabella Modello dichiara 5 righe, se ne leggono 3");
    }
    // Rows on several pages, the count one more than they are: as if a page were lost.
    TabellaGen costi{QStringLiteral("Costi"),
                     {{QStringLiteral("codice"), Tipo::Lungo}, {QStringLiteral("v1"), Tipo::Doppio}},
                     {}};
    for (int i = 1; i <= 40; ++i)
        costi.righe << RigaGen{{qint64(i), i * 0.5}};
    costi.righePerPagina = 7;
    costi.righeInPiu = 1;
    QTest::newRow("una riga in meno")
        << Formato::Jet4 << QList<TabellaGen>{costi}
        << QStringLiteral("la tabella Costi dichiara 41 righe, se ne leggono 40");
    QList<RigaGen> guaste = tre;
    guaste[1].fuoriPosto = true;
    QTest::newRow("valore fuori dalla pagina")
        << Formato::Jet4 << QList<TabellaGen>{{QStringLiteral("Modello"), modello, guaste}}
        << QStringLiteral("il valore è fuori dalla sua pagina");
}

// A damaged file is refused with its reason, never imported with rows missing.
void TestImportazione::danneggiato() {
    QFETCH(Formato, formato);
    QFETCH(QList<TabellaGen>, tabelle);
    QFETCH(QString, atteso);
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("vecchio.mdb"));
    QVERIFY(scriviJet(vecchio, formato, tabelle));
    const Resoconto r =
        importaFile(vecchio, cartella.filePath(QStringLiteral("nuovo.mdb")), QLatin1Char(','));
    QVERIFY(!r.riuscito());
    QVERIFY2(r.errore.contains(atteso), qPrintable(r.testo()));
    QVERIFY(!r.testo().contains(QStringLiteral("riuscita.")));
    QCOMPARE(contenuto(cartella), QStringList{QStringLiteral("vecchio.mdb")});
}

// Through the importer: the refusal with both counts, exit status 1, nothing written.
void TestImportazione::eseguibileDanneggiato() {
    QList<TabellaGen> tabelle = vecchioArchivio(Formato::Jet4);
    for (TabellaGen& t : tabelle)
        if (t.nome == QLatin1String("Lavorazioni"))
            t.righeInPiu = 3;
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("Offertix.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet4, tabelle));
    QProcess p;
    p.start(importatore(),
            {vecchio, cartella.filePath(QStringLiteral("nuovo.mdb")), QStringLiteral("--decimale=,")});
    QVERIFY(p.waitForFinished(60000));
    const QString uscita = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(uscita.contains(QRegularExpression(
                 QStringLiteral("la tabella Lavorazioni dichiara (\\d+) righe, se ne leggono (\\d+)"))),
             qPrintable(uscita));
    const auto conti =
        QRegularExpression(QStringLiteral("dichiara (\\d+) righe, se ne leggono (\\d+)")).match(uscita);
    QCOMPARE(conti.captured(1).toInt(), conti.captured(2).toInt() + 3);
    QVERIFY(!uscita.contains(QStringLiteral("Importazione riuscita")));
    QCOMPARE(contenuto(cartella), QStringList{QStringLiteral("Offertix.mdb")});
}

// A long-value chain in the catalog that leads back to itself: libmdb grows its buffer for
// ever. The reading process meets its memory limit in about a second and the importer says so.
void TestImportazione::memoriaSenzaFine() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("a sanitized reading process runs without the memory limit");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    QSKIP("a sanitized reading process runs without the memory limit");
#endif
#endif
    QList<TabellaGen> tabelle = vecchioArchivio(Formato::Jet4);
    tabelle[2].proprieta = QByteArray("MR2\0", 4) + QByteArray(6000, 'p');
    tabelle[2].proprietaCircolari = true;
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("Offertix.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet4, tabelle));
    QProcess p;
    QElapsedTimer orologio;
    orologio.start();
    p.start(importatore(),
            {vecchio, cartella.filePath(QStringLiteral("nuovo.mdb")), QStringLiteral("--attesa=60")});
    QVERIFY(p.waitForFinished(90000));
    const QString uscita = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(
        uscita.contains(QStringLiteral("la lettura del file ha superato il limite di memoria di 1024 MiB")),
        qPrintable(uscita + QString::fromUtf8(p.readAllStandardError())));
    QVERIFY2(orologio.elapsed() < 30000, qPrintable(QString::number(orologio.elapsed())));
    QCOMPARE(contenuto(cartella), QStringList{QStringLiteral("Offertix.mdb")});
}

void TestImportazione::numeroTroppoGrande_data() {
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QChar>("decimale");
    QTest::addColumn<QString>("motivo");
    const QString grande = QStringLiteral("troppo grande");
    const QString separatore = QStringLiteral("separatore decimale");
    QTest::newRow("1e309") << "1e309" << QChar(',') << grande;
    QTest::newRow("-1,5E+400") << "-1,5E+400" << QChar(',') << grande;
    QTest::newRow("0.2e310 punto") << "0.2e310" << QChar('.') << grande;
    QTest::newRow("400 cifre") << (QStringLiteral("9").repeated(400)) << QChar(',') << grande;
    QTest::newRow("punto in un file a virgola") << "1e309.5" << QChar(',') << separatore;
    QTest::newRow("virgola in un file a punto") << "1,5" << QChar('.') << separatore;
}

// A number beyond any double is called too large, not a text with the wrong separator.
void TestImportazione::numeroTroppoGrande() {
    QFETCH(QString, testo);
    QFETCH(QChar, decimale);
    QFETCH(QString, motivo);
    const QList<TabellaGen> tabelle = {
        {QStringLiteral("Parametri"),
         {{QStringLiteral("codice"), Tipo::Lungo}, {QStringLiteral("p4"), Tipo::Testo, 255}},
         {{{qint64(0), testo}}}}};
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("vecchio.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet4, tabelle));
    const Resoconto r = importaFile(vecchio, cartella.filePath(QStringLiteral("nuovo.mdb")), decimale);
    QVERIFY(!r.riuscito());
    QCOMPARE(r.ostacoli.size(), 1);
    QVERIFY2(r.ostacoli[0].motivo.contains(motivo), qPrintable(r.testo()));
}

// What the program would not show is taken over and said: sheet rows of models that are not
// in the file, and parameter rows beyond the first (the program uses the first).
void TestImportazione::avvisiDelResoconto() {
    const QList<ColonnaGen> costi = {{QStringLiteral("codice"), Tipo::Lungo},
                                     {QStringLiteral("v1"), Tipo::Doppio}};
    const QList<TabellaGen> tabelle = {
        {QStringLiteral("Modello"),
         {{QStringLiteral("codice"), Tipo::Lungo}, {QStringLiteral("descr"), Tipo::Testo}},
         {{{qint64(1), QStringLiteral("a")}}, {{qint64(2), QStringLiteral("b")}}}},
        {QStringLiteral("Costi"),
         costi,
         {{{qint64(1), 1.0}}, {{qint64(30), 2.0}}, {{qint64(2), 3.0}}, {{qint64(40), 4.0}}}},
        {QStringLiteral("Totali"), costi, {{{qint64(2), 1.0}}}},
        {QStringLiteral("Parametri"),
         {{QStringLiteral("codice"), Tipo::Lungo}, {QStringLiteral("p1"), Tipo::Doppio}},
         {{{qint64(0), 1.0}}, {{qint64(5), 2.0}}, {{qint64(0), 3.0}}}}};
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("vecchio.mdb"));
    const QString nuovo = cartella.filePath(QStringLiteral("nuovo.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet4, tabelle));
    const Resoconto r = importaFile(vecchio, nuovo, QLatin1Char(','));
    QVERIFY2(r.riuscito(), qPrintable(r.testo()));
    const QString testo = r.testo();
    QVERIFY2(testo.contains(QStringLiteral("Nella tabella Costi 2 righe sono di modelli che non ci sono "
                                           "(codici 30, 40)")),
             qPrintable(testo));
    QVERIFY2(!testo.contains(QStringLiteral("Nella tabella Totali 1 righe")), qPrintable(testo));
    QVERIFY2(
        testo.contains(QStringLiteral("La tabella Parametri ha 3 righe (il codice 0 è nelle righe 1, 3): "
                                      "il programma usa solo la prima.")),
        qPrintable(testo));
    QCOMPARE(colonna(nuovo, QStringLiteral("SELECT codice FROM Costi ORDER BY rowid")),
             (QVariantList{1, 30, 2, 40}));
    QCOMPARE(colonna(nuovo, QStringLiteral("SELECT p1 FROM Parametri ORDER BY rowid")),
             (QVariantList{1.0, 2.0, 3.0}));
}

// A target where no folder can be made: refused with the system's reason in Italian.
void TestImportazione::cartellaDiLavoroRifiutata() {
#ifndef Q_OS_LINUX
    QSKIP("/sys is Linux's");
#else
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("Offertix.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet4, vecchioArchivio(Formato::Jet4)));
    QProcess p;
    p.start(importatore(), {vecchio, QStringLiteral("/sys/nuovo.mdb")});
    QVERIFY(p.waitForFinished(60000));
    const QString uscita = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(uscita.contains(
                 QStringLiteral("la cartella di lavoro /sys/.nuovo.mdb.importazione non si può creare")),
             qPrintable(uscita));
    QVERIFY2(uscita.contains(QStringLiteral("(operazione non permessa)")) ||
                 uscita.contains(QStringLiteral("(permesso negato)")),
             qPrintable(uscita));
    QCOMPARE(contenuto(cartella), QStringList{QStringLiteral("Offertix.mdb")});
#endif
}

void TestImportazione::cartellaDiLavoroOccupata_data() {
    QTest::addColumn<QString>("genere");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("in uso da un'altra importazione") << "in uso"
                                                     << "un'altra importazione verso";
    QTest::newRow("un file di quel nome") << "file"
                                          << "c'è già e non è una cartella";
    QTest::newRow("un collegamento a un'altra cartella") << "collegamento"
                                                         << "c'è già e non è una cartella";
}

// The importer's folder beside the target is taken over only when it is provably a killed
// run's: one an import holds, or anything else under its name, is refused and left untouched.
void TestImportazione::cartellaDiLavoroOccupata() {
#ifndef Q_OS_UNIX
    QSKIP("the folders' locks are Unix's");
#else
    QFETCH(QString, genere);
    QFETCH(QString, atteso);
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("Offertix.mdb"));
    QVERIFY(scriviJet(vecchio, Formato::Jet4, vecchioArchivio(Formato::Jet4)));
    const QString lavoro = cartella.filePath(QStringLiteral(".nuovo.mdb.importazione"));
    const QString altrove = cartella.filePath(QStringLiteral("altrove"));
    QVERIFY(QDir().mkpath(altrove));
    const auto scrivi = [](const QString& percorso) {
        QFile f(percorso);
        return f.open(QIODevice::WriteOnly) && f.write("di qualcuno") == 11;
    };
    QVERIFY(scrivi(QDir(altrove).filePath(QStringLiteral("importazione.mdb"))));
    int blocco = -1;
    if (genere == QLatin1String("in uso")) {
        QVERIFY(QDir().mkpath(lavoro));
        QVERIFY(scrivi(QDir(lavoro).filePath(QStringLiteral("importazione.mdb"))));
        blocco = ::open(QFile::encodeName(lavoro).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(blocco >= 0);
        QCOMPARE(::flock(blocco, LOCK_EX | LOCK_NB), 0);
    } else if (genere == QLatin1String("file")) {
        QVERIFY(scrivi(lavoro));
    } else {
        QVERIFY(QFile::link(altrove, lavoro));
    }
    QProcess p;
    p.start(importatore(),
            {vecchio, cartella.filePath(QStringLiteral("nuovo.mdb")), QStringLiteral("--decimale=,")});
    QVERIFY(p.waitForFinished(60000));
    if (blocco >= 0)
        ::close(blocco);
    const QString uscita = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(uscita.contains(atteso), qPrintable(uscita));
    QVERIFY(!QFileInfo::exists(cartella.filePath(QStringLiteral("nuovo.mdb"))));
    const QString suo =
        genere == QLatin1String("in uso") ? QDir(lavoro).filePath(QStringLiteral("importazione.mdb"))
        : genere == QLatin1String("file") ? lavoro
                                          : QDir(altrove).filePath(QStringLiteral("importazione.mdb"));
    QFile f(suo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("di qualcuno"));
#endif
}

QTEST_GUILESS_MAIN(TestImportazione)
#include "test_importazione.moc"

// offertix-trasferisci and Archivio::trasferisciIn: a register copied from a file to a server and
// back, every table's rows the same and in the same order; a target that holds models refused;
// a copy that fails half-way leaves the target as it was. And offertix-import writing an Access
// file's data straight to the server.

#include "store/archivio.h"
#include "tests/import/generatorejet.h"
#include "tests/import/vecchioarchivio.h"
#include "tests/reliability/verifiche.h"
#include "tests/support/archiviotemporaneo.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace offertix;

namespace {

const QStringList Tabelle = {"Modello", "Parametri", "Costi",   "Lavorazioni", "Materiali",
                             "Totali",  "Offerta",   "Azienda", "Conferme"};

// A register with something in every table, two parameter rows and texts that need care.
void riempi(Archivio& a) {
    for (qint32 codice : {7, 3, 12})
        QVERIFY(a.salvaModello({codice, QStringLiteral("L'anello «%1» Ø 12 – 日本").arg(codice)}).ok());
    for (Foglio f : {Foglio::Costi, Foglio::Lavorazioni, Foglio::Materiali, Foglio::Totali}) {
        for (qint32 codice : {3, 12}) {
            Riga r;
            const QStringList colonne = Archivio::colonne(f);
            for (int i = 0; i < colonne.size(); ++i)
                r.insert(colonne[i], i == 1 ? std::nullopt : std::optional<double>(codice + i / 3.0 + 0.1));
            if (f == Foglio::Materiali)
                for (const char* p : {"p1", "p2", "p3"})
                    r.insert(QLatin1String(p), 1.0);
            QVERIFY(a.salvaRiga(f, codice, r).ok());
        }
    }
    RigaParametri p{3, {}};
    p.p[0] = 1.7976931348623157e308;
    p.p[4] = 0.1 + 0.2;
    QVERIFY(a.salvaParametri(p).ok());
    QVERIFY(a.aggiungiParametri(RigaParametri{0, {}}).ok());
    QVERIFY(a.salvaOfferta(RigaOfferta{12, QStringLiteral("Plastiche Rossi\nVia Roma 1"),
                                       QStringLiteral("R-1"), QDate(2026, 3, 9), 45, QString(), false})
                .ok());
    QByteArray logo("\x89PNG\r\n\x1a\n", 8);
    logo.append('\0').append(QByteArray(300, '\xff'));
    QVERIFY(a.salvaAzienda(RigaAzienda{QStringLiteral("Stampi Bianchi"), {}, {}, {}, {}, logo, {}, 60}).ok());
}

// The rows of every table, compared as text (a double's shortest form is exact).
QStringList contenuto(const QString& registro) {
    QStringList righe;
    for (const QString& t : Tabelle) {
        for (const QVariantList& r : Verifiche::righe(registro, t, true)) {
            QStringList valori;
            for (const QVariant& v : r)
                valori << (v.isNull()                        ? QStringLiteral("NULL")
                           : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                           : v.typeId() == QMetaType::QByteArray
                               ? QString::fromLatin1(v.toByteArray().toHex())
                           : t == QLatin1String("Conferme") && valori.size() == 1 ? QStringLiteral("(data)")
                                                                                  : v.toString());
            righe << t + QLatin1Char(':') + valori.join(QLatin1Char('|'));
        }
    }
    return righe;
}

QStringList trasferisci(const QString& da, const QString& a, int& codice) {
    QProcess p;
    p.start(QStringLiteral(OFFERTIX_TRASFERISCI), {da, a});
    if (!p.waitForFinished(120000))
        return {};
    codice = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestTrasferimento : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { OFFERTIX_RICHIEDI_SERVER(); }
    void andataERitorno();
    void destinazioneConModelli();
    void fallitoAMetaNonLasciaNulla();
    void importazioneSulServer();
    void testoConNul_data();
    void testoConNul();
};

void TestTrasferimento::andataERitorno() {
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("Offertix.mdb"));
    {
        auto a = Archivio::apri(file);
        QVERIFY(a.ok());
        riempi(**a);
    }
    ArchivioTemporaneo server; // an empty register on the server
    int codice = -1;
    const QStringList resoconto = trasferisci(file, server.percorso(), codice);
    QCOMPARE(codice, 0);
    QVERIFY2(resoconto.contains(QStringLiteral("Modello: 3 righe")), qPrintable(resoconto.join('\n')));
    QVERIFY2(resoconto.contains(QStringLiteral("Parametri: 2 righe")), qPrintable(resoconto.join('\n')));
    QVERIFY2(resoconto.contains(QStringLiteral("Azienda: 1 riga")), qPrintable(resoconto.join('\n')));
    const QStringList originale = contenuto(file);
    QCOMPARE(originale.size(), 3 + 2 + 2 * 4 + 1 + 1 + 2);
    QCOMPARE(contenuto(server.percorso()), originale);
    // The program reads the copy as it read the file: the first parameter row, the model order.
    QCOMPARE(server.archivio().leggiParametri()->value().codice, 3);
    QCOMPARE(server.archivio().modelli()->first().codice, 7);

    // And back to a new file.
    const QString ritorno = cartella.filePath(QStringLiteral("ritorno.mdb"));
    QVERIFY(trasferisci(server.percorso(), ritorno, codice).contains(QStringLiteral("Modello: 3 righe")));
    QCOMPARE(codice, 0);
    QCOMPARE(contenuto(ritorno), originale);
}

void TestTrasferimento::destinazioneConModelli() {
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("Offertix.mdb"));
    {
        auto a = Archivio::apri(file);
        QVERIFY(a.ok());
        riempi(**a);
    }
    ArchivioTemporaneo server;
    QVERIFY(server.archivio().salvaModello({1, QStringLiteral("già qui")}).ok());
    int codice = -1;
    const QStringList resoconto = trasferisci(file, server.percorso(), codice);
    QCOMPARE(codice, 1);
    QVERIFY2(resoconto.join('\n').contains(QStringLiteral("contiene già 1 modelli")),
             qPrintable(resoconto.join('\n')));
    QCOMPARE(server.righe(QStringLiteral("Modello")), 1);
    QCOMPARE(server.righe(QStringLiteral("Costi")), 0);
    // A source that does not exist is never made.
    QVERIFY(trasferisci(cartella.filePath(QStringLiteral("manca.mdb")), server.percorso(), codice)
                .join('\n')
                .contains(QStringLiteral("il file non esiste")));
    QCOMPARE(codice, 1);
    QVERIFY(!QFileInfo::exists(cartella.filePath(QStringLiteral("manca.mdb"))));
}

// The target's Totali refuses a value (a rule of the server's own): the models and sheet rows
// copied before it are rolled back with it.
void TestTrasferimento::fallitoAMetaNonLasciaNulla() {
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("Offertix.mdb"));
    {
        auto a = Archivio::apri(file);
        QVERIFY(a.ok());
        riempi(**a);
    }
    ArchivioTemporaneo server;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("regola"));
        db.setConnectOptions(server.percorso());
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY2(q.exec(QStringLiteral("ALTER TABLE Totali ADD CHECK (v1 < 5)")),
                     qPrintable(q.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("regola"));
    int codice = -1;
    const QStringList resoconto = trasferisci(file, server.percorso(), codice);
    QCOMPARE(codice, 1);
    QVERIFY2(resoconto.join('\n').contains(QStringLiteral("nulla")), qPrintable(resoconto.join('\n')));
    for (const QString& t : Tabelle)
        if (t != QLatin1String("Azienda") && t != QLatin1String("Parametri"))
            QCOMPARE(server.righe(t), 0);
    QCOMPARE(server.righe(QStringLiteral("Parametri")), 0);
}

void TestTrasferimento::importazioneSulServer() {
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("Vecchio.mdb"));
    QVERIFY(prova::scriviJet(vecchio, prova::Formato::Jet4, prova::vecchioArchivio(prova::Formato::Jet4)));
    ArchivioTemporaneo server;
    const auto importa = [&](int& codice) {
        QProcess p;
        p.start(QStringLiteral(OFFERTIX_IMPORT),
                {vecchio, server.percorso(), QStringLiteral("--decimale=,")});
        if (!p.waitForFinished(60000))
            return QString();
        codice = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    };
    int codice = -1;
    const QString uscita = importa(codice);
    QVERIFY2(codice == 0, qPrintable(uscita));
    QVERIFY2(uscita.contains(QStringLiteral("  Modello: 12\n")), qPrintable(uscita));
    QCOMPARE(server.righe(QStringLiteral("Modello")), 12);
    QCOMPARE(server.sql(QStringLiteral("SELECT v1 FROM Costi ORDER BY rowid")), (QVariantList{12.5, 0.1}));
    // Nothing is left beside the old file, and a second import into the same register is refused.
    QCOMPARE(QDir(cartella.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Vecchio.mdb"});
    const QString seconda = importa(codice);
    QCOMPARE(codice, 1);
    QVERIFY2(seconda.contains(QStringLiteral("contiene già 12 modelli")), qPrintable(seconda));
    QCOMPARE(server.righe(QStringLiteral("Modello")), 12);
}

void TestTrasferimento::testoConNul_data() {
    QTest::addColumn<QString>("istruzione");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("descrizione di un modello")
        << "UPDATE Modello SET descr = ? WHERE codice = 12"
        << "nella tabella Modello, colonna descr, il modello 12 ha un testo con il carattere nullo (NUL)";
    QTest::newRow("nota di un'offerta") << "UPDATE Offerta SET note = ? WHERE codice = 12"
                                        << "nella tabella Offerta, colonna note, il modello 12 ha un testo";
    QTest::newRow("nome dell'azienda") << "UPDATE Azienda SET nome = ?"
                                       << "nella tabella Azienda, colonna nome, la riga 1 ha un testo";
}

// A file's text may hold the character NUL, which PostgreSQL's text cannot: the transfer
// names where it is, in Italian, and the server gets nothing.
void TestTrasferimento::testoConNul() {
    QFETCH(QString, istruzione);
    QFETCH(QString, atteso);
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("Offertix.mdb"));
    {
        auto a = Archivio::apri(file);
        QVERIFY(a.ok());
        riempi(**a);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nul"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY(q.prepare(istruzione));
            q.addBindValue(QStringLiteral("Stampo") + QChar(0) + QStringLiteral("coda"));
            QVERIFY2(q.exec() && q.numRowsAffected() == 1, qPrintable(q.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("nul"));
    ArchivioTemporaneo server;
    int codice = -1;
    const QString resoconto = trasferisci(file, server.percorso(), codice).join('\n');
    QCOMPARE(codice, 1);
    QVERIFY2(resoconto.contains(atteso), qPrintable(resoconto));
    QVERIFY2(!resoconto.contains(QStringLiteral("EXECUTE")) && !resoconto.contains(QStringLiteral("qpsql")),
             qPrintable(resoconto));
    for (const QString& t : Tabelle)
        QCOMPARE(server.righe(t), 0);
}

QTEST_MAIN(TestTrasferimento)
#include "test_trasferimento.moc"

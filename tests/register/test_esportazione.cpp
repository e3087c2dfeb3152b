// The export read back by real readers: the CSV by Python's csv module, the XLSX by Debian's
// openpyxl, in an Italian and a C locale; and a target that cannot be written.

#include "tests/support/archiviotemporaneo.h"
#include "tests/support/locali.h"
#include "register/esportazione.h"
#include "tests/register/registroprova.h"
#include "store/archivio.h"
#include "core/numeri.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace offertix;

namespace {

// Runs the reader script; its JSON report.
QJsonObject leggi(const QString& tipo, const QString& percorso, const QString& separatore = QString()) {
    QProcess p;
    QStringList argomenti{QStringLiteral(OFFERTIX_LETTORE), tipo, percorso};
    if (!separatore.isEmpty())
        argomenti << separatore;
    p.start(QStringLiteral("/usr/bin/python3"), argomenti);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("lettore: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QStringList testi(const QJsonArray& a) {
    QStringList t;
    for (const QJsonValue& v : a)
        t << v.toString();
    return t;
}

int colonna(const QString& tabella, const QString& nome) {
    const QList<ColonnaEsportata> c = Archivio::colonneEsportate();
    for (int i = 0; i < c.size(); ++i)
        if (c[i].tabella == tabella && c[i].colonna == nome)
            return i;
    return -1;
}

} // namespace

class TestEsportazione : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void intestazioni();
    void csv_data();
    void csv();
    void xlsx_data();
    void xlsx();
    void soloIModelliScelti();
    void destinazioneImpossibile_data();
    void destinazioneImpossibile();
    void sostituisceIlFileIntero();
    void formato();

private:
    std::unique_ptr<ArchivioTemporaneo> m_db;
    QTemporaryDir m_cartella;
};

void TestEsportazione::initTestCase() {
    QVERIFY(QFile::exists(QStringLiteral("/usr/bin/python3")));
    m_db = std::make_unique<ArchivioTemporaneo>();
    prova::riempi(*m_db);
}

void TestEsportazione::intestazioni() {
    const QStringList t = Esportazione::intestazioni();
    QCOMPARE(t.size(), Archivio::colonneEsportate().size());
    QCOMPARE(t.first(), QStringLiteral("Codice"));
    QCOMPARE(t[colonna(QStringLiteral("Totali"), QStringLiteral("v9"))],
             QStringLiteral("Calcolo dei costi: Costo totale stampo"));
    QCOMPARE(t[colonna(QStringLiteral("Lavorazioni"), QStringLiteral("v24"))],
             QStringLiteral("Lavorazioni punzone: Sgrossatura, Profondità di fresatura"));
    QCOMPARE(t[colonna(QStringLiteral("Costi"), QStringLiteral("v3"))],
             QStringLiteral("Costi aggiuntivi: Costi aggiuntivi, Carrelli %"));
    // Every column has a caption of its own: no table.column left, no two alike.
    QCOMPARE(QSet<QString>(t.begin(), t.end()).size(), t.size());
    for (const QString& s : t)
        QVERIFY2(!s.contains(QRegularExpression(QStringLiteral("^[A-Za-z]+\\.[a-z0-9]+$"))), qPrintable(s));
}

void TestEsportazione::csv_data() {
    QTest::addColumn<bool>("italiano");
    QTest::addColumn<QString>("separatore");
    QTest::newRow("italiano: punto e virgola") << true << QStringLiteral(";");
    QTest::newRow("C: virgola") << false << QStringLiteral(",");
}

void TestEsportazione::csv() {
    QFETCH(bool, italiano);
    QFETCH(QString, separatore);
    QLocale::setDefault(italiano ? offertix::italiano() : QLocale::c());
    const QString percorso = m_cartella.filePath(QStringLiteral("elenco %1.csv").arg(separatore == ";"));
    const auto scritte =
        Esportazione::scrivi(m_db->archivio(), std::nullopt, percorso, Esportazione::Formato::Csv);
    QVERIFY2(scritte, qPrintable(scritte.errore()));
    QCOMPARE(*scritte, 5);
    {
        QFile f(percorso);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(3) == "\xEF\xBB\xBF"); // the byte-order mark
    }
    const QJsonObject letto = leggi(QStringLiteral("csv"), percorso, separatore);
    QVERIFY(!letto.isEmpty());
    QCOMPARE(testi(letto[QLatin1String("intestazione")].toArray()), Esportazione::intestazioni());
    const QJsonArray righe = letto[QLatin1String("righe")].toArray();
    QCOMPARE(righe.size(), 5);
    const int larghezza = int(Esportazione::intestazioni().size());
    for (const QJsonValue& r : righe)
        QCOMPARE(r.toArray().size(), larghezza); // the separator splits the fields, never a number

    const QStringList primo = testi(righe[0].toArray());
    QCOMPARE(primo[0], QStringLiteral("7"));
    QCOMPARE(primo[1], QStringLiteral("Coperchio grande"));
    QCOMPARE(primo[colonna(QStringLiteral("Offerta"), QStringLiteral("cliente"))],
             QStringLiteral("Ferrari S.p.A."));
    QCOMPARE(primo[colonna(QStringLiteral("Offerta"), QStringLiteral("note"))],
             QStringLiteral("riga uno\nriga due"));
    QCOMPARE(primo[colonna(QStringLiteral("Conferme"), QStringLiteral("data"))],
             QStringLiteral("2026-03-05 14:30:00"));
    // Numbers in the regional form, each one reading back as the stored value.
    const QString totale = primo[colonna(QStringLiteral("Totali"), QStringLiteral("v9"))];
    QCOMPARE(totale, italiano ? QStringLiteral("1234,5") : QStringLiteral("1234.5"));
    QCOMPARE(Numeri::leggi(totale), std::optional<double>(1234.5));
    const int v2 = colonna(QStringLiteral("Lavorazioni"), QStringLiteral("v2"));
    QCOMPARE(Numeri::leggi(primo[v2]), std::optional<double>(prova::valore(7, 1)));
    // Quotes, the separator and a comma inside a text come back whole.
    QCOMPARE(testi(righe[2].toArray())[1], QStringLiteral("scatola; con \"virgolette\", e virgola"));
    // An empty column is an empty field.
    QCOMPARE(testi(righe[1].toArray())[colonna(QStringLiteral("Totali"), QStringLiteral("v9"))], QString());
}

void TestEsportazione::xlsx_data() {
    QTest::addColumn<bool>("italiano");
    QTest::newRow("italiano") << true;
    QTest::newRow("C") << false;
}

void TestEsportazione::xlsx() {
    QFETCH(bool, italiano);
    QLocale::setDefault(italiano ? offertix::italiano() : QLocale::c());
    const QString percorso = m_cartella.filePath(QStringLiteral("elenco-%1.xlsx").arg(italiano));
    const auto scritte =
        Esportazione::scrivi(m_db->archivio(), std::nullopt, percorso, Esportazione::Formato::Xlsx);
    QVERIFY2(scritte, qPrintable(scritte.errore()));
    QCOMPARE(*scritte, 5);
    // Nothing provisional is left beside it.
    QCOMPARE(
        QDir(m_cartella.path()).entryList(QStringList{QStringLiteral(".*xlsx")}, QDir::Files | QDir::Hidden),
        QStringList());

    const QJsonObject letto = leggi(QStringLiteral("xlsx"), percorso);
    QVERIFY(!letto.isEmpty());
    QCOMPARE(testi(letto[QLatin1String("intestazione")].toArray()), Esportazione::intestazioni());
    QVERIFY(letto[QLatin1String("grassetto")].toBool());
    QCOMPARE(letto[QLatin1String("bloccato")].toString(), QStringLiteral("C2"));
    const QJsonArray righe = letto[QLatin1String("righe")].toArray();
    const QJsonArray tipi = letto[QLatin1String("tipi")].toArray();
    QCOMPARE(righe.size(), 5);

    // Every stored number is a number cell; texts are texts, the moment a date.
    const QList<ColonnaEsportata> colonne = Archivio::colonneEsportate();
    for (int r = 0; r < righe.size(); ++r) {
        const QJsonArray t = tipi[r].toArray();
        QCOMPARE(t.size(), colonne.size());
        for (int c = 0; c < colonne.size(); ++c) {
            const QString tipo = t[c].toString();
            if (tipo == QLatin1String("vuoto"))
                continue;
            switch (colonne[c].tipo) {
            case TipoValore::Intero:
            case TipoValore::Numero:
                QVERIFY2(tipo == QLatin1String("numero"),
                         qPrintable(QStringLiteral("%1,%2: %3").arg(r).arg(c).arg(tipo)));
                break;
            case TipoValore::Testo:
                QCOMPARE(tipo, QStringLiteral("testo"));
                break;
            case TipoValore::DataOra:
                QCOMPARE(tipo, QStringLiteral("data"));
                break;
            }
        }
    }
    const QJsonArray primo = righe[0].toArray();
    QCOMPARE(primo[0].toDouble(), 7.0);
    QCOMPARE(primo[1].toString(), QStringLiteral("Coperchio grande"));
    QCOMPARE(primo[colonna(QStringLiteral("Totali"), QStringLiteral("v9"))].toDouble(), 1234.5);
    QCOMPARE(primo[colonna(QStringLiteral("Lavorazioni"), QStringLiteral("v2"))].toDouble(),
             prova::valore(7, 1));
    QCOMPARE(primo[colonna(QStringLiteral("Conferme"), QStringLiteral("data"))].toString(),
             QStringLiteral("2026-03-05T14:30:00"));
    QCOMPARE(righe[4].toArray()[colonna(QStringLiteral("Totali"), QStringLiteral("v9"))].toDouble(), -5.5);
    QCOMPARE(tipi[1].toArray()[colonna(QStringLiteral("Totali"), QStringLiteral("v9"))].toString(),
             QStringLiteral("vuoto"));
    QCOMPARE(righe[1].toArray()[1].toString(), QStringLiteral("Perché no"));
    // Columns sized to their contents: the description's column is wider than the longest one.
    const QJsonArray larghezze = letto[QLatin1String("larghezze")].toArray();
    QVERIFY(larghezze[1].toDouble() >= QStringLiteral("scatola; con \"virgolette\", e virgola").size());
    QVERIFY(larghezze[0].toDouble() < larghezze[1].toDouble());
}

void TestEsportazione::soloIModelliScelti() {
    for (const auto formato : {Esportazione::Formato::Csv, Esportazione::Formato::Xlsx}) {
        const bool csv = formato == Esportazione::Formato::Csv;
        const QString percorso =
            m_cartella.filePath(csv ? QStringLiteral("scelti.csv") : QStringLiteral("scelti.xlsx"));
        const auto scritte = Esportazione::scrivi(m_db->archivio(), QList<qint32>{107, 3}, percorso, formato);
        QVERIFY2(scritte, qPrintable(scritte.errore()));
        QCOMPARE(*scritte, 2);
        const QJsonObject letto = leggi(csv ? QStringLiteral("csv") : QStringLiteral("xlsx"), percorso,
                                        csv ? QStringLiteral(",") : QString());
        const QJsonArray righe = letto[QLatin1String("righe")].toArray();
        QCOMPARE(righe.size(), 2);
        QCOMPARE(righe[0].toArray()[0].toVariant().toString(), QStringLiteral("107"));
        QCOMPARE(righe[1].toArray()[0].toVariant().toString(), QStringLiteral("3"));
    }
}

void TestEsportazione::destinazioneImpossibile_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("cartella inesistente") << QStringLiteral("manca/elenco") << QStringLiteral("non esiste");
    QTest::newRow("una cartella al suo posto")
        << QStringLiteral("cartella") << QStringLiteral("è una cartella");
}

void TestEsportazione::destinazioneImpossibile() {
    QFETCH(QString, nome);
    QFETCH(QString, motivo);
    QTemporaryDir cartella;
    QVERIFY(QDir(cartella.path()).mkdir(QStringLiteral("cartella.csv")));
    QVERIFY(QDir(cartella.path()).mkdir(QStringLiteral("cartella.xlsx")));
    for (const auto formato : {Esportazione::Formato::Csv, Esportazione::Formato::Xlsx}) {
        const QString percorso =
            cartella.filePath(nome + (formato == Esportazione::Formato::Csv ? ".csv" : ".xlsx"));
        const auto scritte = Esportazione::scrivi(m_db->archivio(), std::nullopt, percorso, formato);
        QVERIFY(!scritte);
        QVERIFY2(scritte.errore().contains(motivo), qPrintable(scritte.errore()));
    }
    // Nothing was left behind.
    QCOMPARE(QDir(cartella.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"cartella.csv", "cartella.xlsx"}));
}

void TestEsportazione::sostituisceIlFileIntero() {
    for (const auto formato : {Esportazione::Formato::Csv, Esportazione::Formato::Xlsx}) {
        const bool csv = formato == Esportazione::Formato::Csv;
        const QString percorso =
            m_cartella.filePath(csv ? QStringLiteral("vecchio.csv") : QStringLiteral("vecchio.xlsx"));
        {
            QFile f(percorso);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(100000, 'x'));
        }
        QVERIFY(Esportazione::scrivi(m_db->archivio(), QList<qint32>{7}, percorso, formato));
        const QJsonObject letto = leggi(csv ? QStringLiteral("csv") : QStringLiteral("xlsx"), percorso,
                                        csv ? QStringLiteral(",") : QString());
        QCOMPARE(letto[QLatin1String("righe")].toArray().size(), 1);
    }
}

void TestEsportazione::formato() {
    QCOMPARE(Esportazione::formatoDi(QStringLiteral("a/b.CSV")), Esportazione::Formato::Csv);
    QCOMPARE(Esportazione::formatoDi(QStringLiteral("b.xlsx")), Esportazione::Formato::Xlsx);
    QCOMPARE(Esportazione::formatoDi(QStringLiteral("b.xls")), std::nullopt);
    QCOMPARE(Esportazione::formatoDi(QStringLiteral("b")), std::nullopt);
}

QTEST_GUILESS_MAIN(TestEsportazione)
#include "test_esportazione.moc"

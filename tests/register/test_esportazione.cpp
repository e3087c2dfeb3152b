// The export read back by real readers: the CSV by Python's csv module, the XLSX by Debian's
// openpyxl and its XML by Python's zipfile, in an Italian session (the C library's locale and
// Qt's) and a C one; hostile texts; a target that cannot be written, a full disk under it.

#include "core/numeri.h"
#include "register/esportazione.h"
#include "store/archivio.h"
#include "tests/register/registroprova.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/locali.h"

#ifdef OFFERTIX_CONDIZIONI
#include "tests/reliability/condizioni.h"
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <sys/stat.h>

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

// The session the program runs in: the C library's locale as Qt sets it from the environment,
// and Qt's default locale.
bool sessione(bool italiano) {
    QLocale::setDefault(italiano ? offertix::italiano() : QLocale::c());
    return std::setlocale(LC_ALL, italiano ? "it_IT.UTF-8" : "C.UTF-8") != nullptr;
}

mode_t permessiDi(const QString& percorso) {
    struct stat s {};
    if (::stat(QFile::encodeName(percorso).constData(), &s) != 0)
        return 0;
    return s.st_mode & 07777;
}

QStringList voci(const QString& cartella) {
    QStringList v = QDir(cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    v.sort();
    return v;
}

QByteArray contenuto(const QString& percorso) {
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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

public:
#ifdef OFFERTIX_CONDIZIONI
    static void initMain() {
        Condizioni::preparaMontaggi();
    }
#endif

private slots:
    void initTestCase();
    void cleanup() {
        sessione(false);
    }
    void intestazioni();
    void csv_data();
    void csv();
    void xlsx_data();
    void xlsx();
    void formatiDelleCelle();
    void testiOstili_data();
    void testiOstili();
    void permessi_data();
    void permessi();
    void discoPieno_data();
    void discoPieno();
    void discoCheSiRiempie();
    void soloIModelliScelti();
    void destinazioneImpossibile_data();
    void destinazioneImpossibile();
    void sostituisceIlFileIntero();
    void annullata();
    void avanzamentoFinoAllaFine();
    void formato();

private:
    static constexpr int Grande = 400;
    void riempiGrande();
    std::unique_ptr<ArchivioTemporaneo> m_db;
    std::unique_ptr<ArchivioTemporaneo> m_grande; // a few hundred models, made once when needed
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
    QVERIFY(sessione(italiano));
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
    QVERIFY(sessione(italiano));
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
    // Numbers, dates, widths and margins in the XML itself have a decimal point, whatever the
    // session: a reader takes "12,5" for 12.
    const QStringList virgole = testi(letto[QLatin1String("virgole")].toArray());
    QVERIFY2(virgole.isEmpty(), qPrintable(virgole.mid(0, 5).join(QLatin1Char('\n'))));
    QVERIFY2(!letto.contains(QLatin1String("errore")), qPrintable(letto[QLatin1String("errore")].toString()));
    QCOMPARE(testi(letto[QLatin1String("intestazione")].toArray()), Esportazione::intestazioni());
    QVERIFY(letto[QLatin1String("grassetto")].toBool());
    QCOMPARE(letto[QLatin1String("bloccato")].toString(), QStringLiteral("C2"));
    const QJsonArray righe = letto[QLatin1String("righe")].toArray();
    const QJsonArray tipi = letto[QLatin1String("tipi")].toArray();
    QCOMPARE(righe.size(), 5);

    // Every stored number is a number cell; texts are texts, the moment and the quote's date
    // are dates.
    const QList<ColonnaEsportata> colonne = Archivio::colonneEsportate();
    const int dataOfferta = colonna(QStringLiteral("Offerta"), QStringLiteral("data"));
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
                QCOMPARE(tipo, c == dataOfferta ? QStringLiteral("data") : QStringLiteral("testo"));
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
    QCOMPARE(primo[dataOfferta].toString(), QStringLiteral("2026-02-01T00:00:00"));
    QCOMPARE(righe[2].toArray()[colonna(QStringLiteral("Totali"), QStringLiteral("v9"))].toDouble(), 99.25);
    QCOMPARE(righe[4].toArray()[colonna(QStringLiteral("Totali"), QStringLiteral("v9"))].toDouble(), -5.5);
    QCOMPARE(tipi[1].toArray()[colonna(QStringLiteral("Totali"), QStringLiteral("v9"))].toString(),
             QStringLiteral("vuoto"));
    QCOMPARE(righe[1].toArray()[1].toString(), QStringLiteral("Perché no"));
    // Columns sized to their contents: the description's column is wider than the longest one.
    const QJsonArray larghezze = letto[QLatin1String("larghezze")].toArray();
    QVERIFY(larghezze[1].toDouble() >= QStringLiteral("scatola; con \"virgolette\", e virgola").size());
    QVERIFY(larghezze[0].toDouble() < larghezze[1].toDouble());
}

void TestEsportazione::formatiDelleCelle() {
    QVERIFY(sessione(true));
    const QString percorso = m_cartella.filePath(QStringLiteral("formati.xlsx"));
    const auto scritte =
        Esportazione::scrivi(m_db->archivio(), QList<qint32>{7}, percorso, Esportazione::Formato::Xlsx);
    QVERIFY2(scritte, qPrintable(scritte.errore()));
    const QJsonObject letto = leggi(QStringLiteral("xlsx"), percorso);
    QVERIFY2(!letto.contains(QLatin1String("errore")), qPrintable(letto[QLatin1String("errore")].toString()));
    QCOMPARE(letto[QLatin1String("formati")].toArray().size(), 1);
    const QJsonArray formati = letto[QLatin1String("formati")].toArray()[0].toArray();
    QCOMPARE(formati.size(), Archivio::colonneEsportate().size());
    const auto formato = [&](const char* tabella, const char* nome) {
        return formati[colonna(QLatin1String(tabella), QLatin1String(nome))].toString();
    };
    // Amounts with two decimals and thousands groups (shown in the reader's regional form).
    const QString importo = QStringLiteral("#,##0.00");
    for (const auto& [tabella, nome] : {std::pair{"Totali", "v9"},
                                        {"Totali", "v1"},
                                        {"Lavorazioni", "v7"},
                                        {"Lavorazioni", "v35"},
                                        {"Materiali", "v19"},
                                        {"Costi", "v2"},
                                        {"Costi", "v5"}})
        QVERIFY2(formato(tabella, nome) == importo,
                 qPrintable(QStringLiteral("%1.%2: %3")
                                .arg(QLatin1String(tabella), QLatin1String(nome), formato(tabella, nome))));
    // Percentages, volumes, hours, counts and codes are no amounts.
    for (const auto& [tabella, nome] : {std::pair{"Modello", "codice"},
                                        {"Lavorazioni", "v1"},
                                        {"Lavorazioni", "v4"},
                                        {"Lavorazioni", "v15"},
                                        {"Materiali", "v14"},
                                        {"Materiali", "p1"},
                                        {"Costi", "v1"},
                                        {"Costi", "v3"},
                                        {"Costi", "v4"}})
        QVERIFY2(formato(tabella, nome) == QLatin1String("General"),
                 qPrintable(QStringLiteral("%1.%2: %3")
                                .arg(QLatin1String(tabella), QLatin1String(nome), formato(tabella, nome))));
    // Dates as dates, with the time where there is one.
    const QString confermato = formato("Conferme", "data");
    QVERIFY2(confermato.contains(QLatin1String("yy")) && confermato.contains(QLatin1Char('h')),
             qPrintable(confermato));
    const QString offerta = formato("Offerta", "data");
    QVERIFY2(offerta.contains(QLatin1String("yy")) && !offerta.contains(QLatin1Char('h')),
             qPrintable(offerta));
    // The header is one line of a normal height.
    const QJsonValue altezza = letto[QLatin1String("altezzaTestata")];
    QVERIFY2(altezza.isNull() || altezza.toDouble() <= 20, qPrintable(QString::number(altezza.toDouble())));
}

void TestEsportazione::testiOstili_data() {
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("protetto"); // written after an apostrophe in the CSV
    QTest::newRow("collegamento") << QStringLiteral("=HYPERLINK(\"http://esempio.invalid\";\"clic\")")
                                  << true;
    QTest::newRow("comando") << QStringLiteral("=cmd|' /C calc'!A0") << true;
    QTest::newRow("chiocciola") << QStringLiteral("@SUM(1)") << true;
    QTest::newRow("più") << QStringLiteral("+1") << true;
    QTest::newRow("meno") << QStringLiteral("-1+2") << true;
    QTest::newRow("tabulazione") << QStringLiteral("\t=1+1") << true;
    QTest::newRow("ritorno a capo") << QStringLiteral("\r=1+1") << true;
    QTest::newRow("uguale dentro") << QStringLiteral("Coperchio = 3 pezzi") << false;
    QTest::newRow("cifra") << QStringLiteral("1+1") << false;
}

void TestEsportazione::testiOstili() {
    QFETCH(QString, testo);
    QFETCH(bool, protetto);
    QVERIFY(sessione(true));
    ArchivioTemporaneo db;
    QVERIFY(db.archivio().salvaModello(Modello{5, testo}));
    Riga totali;
    totali.insert(QStringLiteral("v9"), -12.5);
    QVERIFY(db.archivio().salvaRiga(Foglio::Totali, 5, totali));
    db.sql(QStringLiteral("INSERT INTO Offerta (codice, cliente, riferimento, data, validita, note, "
                          "dettagliato) VALUES (?, ?, ?, ?, ?, ?, ?)"),
           {5, testo, testo, QStringLiteral("2026-02-01"), 30, testo, 1});
    const QList<int> campi{1, colonna(QStringLiteral("Offerta"), QStringLiteral("cliente")),
                           colonna(QStringLiteral("Offerta"), QStringLiteral("riferimento")),
                           colonna(QStringLiteral("Offerta"), QStringLiteral("note"))};
    const int totale = colonna(QStringLiteral("Totali"), QStringLiteral("v9"));

    const QString csv = m_cartella.filePath(QStringLiteral("ostile.csv"));
    QVERIFY(Esportazione::scrivi(db.archivio(), std::nullopt, csv, Esportazione::Formato::Csv));
    const QStringList riga =
        testi(leggi(QStringLiteral("csv"), csv, QStringLiteral(";"))[QLatin1String("righe")]
                  .toArray()[0]
                  .toArray());
    const QString atteso = protetto ? QLatin1Char('\'') + testo : testo;
    for (int c : campi)
        QCOMPARE(riga[c], atteso);
    // A number the program writes stays a number, its minus sign as it is.
    QCOMPARE(riga[totale], QStringLiteral("-12,5"));
    QCOMPARE(riga[colonna(QStringLiteral("Offerta"), QStringLiteral("validita"))], QStringLiteral("30"));

    // The workbook holds texts as texts: nothing to guard, nothing added.
    const QString xlsx = m_cartella.filePath(QStringLiteral("ostile.xlsx"));
    QVERIFY(Esportazione::scrivi(db.archivio(), std::nullopt, xlsx, Esportazione::Formato::Xlsx));
    const QJsonObject letto = leggi(QStringLiteral("xlsx"), xlsx);
    QVERIFY2(!letto.contains(QLatin1String("errore")), qPrintable(letto[QLatin1String("errore")].toString()));
    QCOMPARE(letto[QLatin1String("righe")].toArray().size(), 1);
    const QJsonArray valori = letto[QLatin1String("righe")].toArray()[0].toArray();
    const QJsonArray tipi = letto[QLatin1String("tipi")].toArray()[0].toArray();
    for (int c : campi) {
        QCOMPARE(tipi[c].toString(), QStringLiteral("testo"));
        QCOMPARE(valori[c].toString(), testo);
    }
    QCOMPARE(tipi[totale].toString(), QStringLiteral("numero"));
    QCOMPARE(valori[totale].toDouble(), -12.5);
}

void TestEsportazione::permessi_data() {
    QTest::addColumn<int>("maschera");
    QTest::addColumn<bool>("csv");
    QTest::addColumn<int>("esistente"); // the permissions of a file already there; 0: none
    QTest::newRow("022, CSV") << 022 << true << 0;
    QTest::newRow("022, XLSX") << 022 << false << 0;
    QTest::newRow("002, CSV") << 002 << true << 0;
    QTest::newRow("002, XLSX") << 002 << false << 0;
    QTest::newRow("sostituito, CSV") << 022 << true << 0640;
    QTest::newRow("sostituito, XLSX") << 022 << false << 0640;
}

void TestEsportazione::permessi() {
    QFETCH(int, maschera);
    QFETCH(bool, csv);
    QFETCH(int, esistente);
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(csv ? QStringLiteral("p.csv") : QStringLiteral("p.xlsx"));
    if (esistente) {
        QFile f(percorso);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(::chmod(QFile::encodeName(percorso).constData(), mode_t(esistente)) == 0);
    }
    const mode_t prima = ::umask(mode_t(maschera));
    const auto scritte = Esportazione::scrivi(m_db->archivio(), std::nullopt, percorso,
                                              csv ? Esportazione::Formato::Csv : Esportazione::Formato::Xlsx);
    ::umask(prima);
    QVERIFY2(scritte, qPrintable(scritte.errore()));
    // As every file a program makes for its user (the PDFs too): what the user's umask allows.
    // (or, replacing a file, that file's own).
    QCOMPARE(QString::number(permessiDi(percorso), 8),
             QString::number(esistente ? esistente : 0666 & ~maschera, 8));
}

void TestEsportazione::discoPieno_data() {
    QTest::addColumn<bool>("csv");
    QTest::addColumn<int>("kib");       // the tmpfs's size
    QTest::addColumn<bool>("riempito"); // filled to its last byte before the export
    QTest::addColumn<bool>("solaLettura");
    QTest::addColumn<QString>("motivo");
    for (const bool csv : {true, false}) {
        const char* f = csv ? "CSV" : "XLSX";
        QTest::addRow("%s, disco pieno", f)
            << csv << 256 << true << false << QStringLiteral("il disco è pieno");
        // Room for a part of the export only: its first rows, or the workbook's compressed
        // file but not the data it is made from.
        QTest::addRow("%s, spazio per una parte", f)
            << csv << 256 << false << false << QStringLiteral("il disco è pieno");
        QTest::addRow("%s, cartella di sola lettura", f)
            << csv << 256 << false << true << QStringLiteral("permesso negato");
    }
}

void TestEsportazione::discoPieno() {
#ifndef OFFERTIX_CONDIZIONI
    QSKIP("a full disk is made on Linux only");
#else
    QFETCH(bool, csv);
    QFETCH(int, kib);
    QFETCH(bool, riempito);
    QFETCH(bool, solaLettura);
    QFETCH(QString, motivo);
    if (!Condizioni::montaggiPossibili())
        QSKIP("this system allows no mount of the test's own: no full disk to write on");
    riempiGrande();
    QVERIFY(m_grande);
    QVERIFY(sessione(true));
    if (!riempito && !solaLettura) {
        // The whole export is larger than the disk (for the workbook: before compression).
        const QString intero =
            m_cartella.filePath(csv ? QStringLiteral("grande.csv") : QStringLiteral("grande.xlsx"));
        QVERIFY(Esportazione::scrivi(m_grande->archivio(), std::nullopt, intero,
                                     csv ? Esportazione::Formato::Csv : Esportazione::Formato::Xlsx));
        qInfo("CIFRE %s: %lld byte", csv ? "CSV" : "XLSX", QFileInfo(intero).size());
        if (csv)
            QVERIFY(QFileInfo(intero).size() > kib * 1024);
    }
    QTemporaryDir cartella;
    Condizioni::DiscoTmpfs disco(cartella.path(), kib);
    QVERIFY2(disco.montato(), qPrintable(disco.errore()));
    // An older export under the same name stays as it was.
    const QString percorso =
        cartella.filePath(csv ? QStringLiteral("elenco.csv") : QStringLiteral("elenco.xlsx"));
    const QByteArray vecchio("l'esportazione di ieri");
    {
        QFile f(percorso);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(vecchio);
    }
    if (riempito)
        QVERIFY(disco.riempi());
    QStringList prima = voci(cartella.path());
    std::optional<Condizioni::SolaLettura> protezione;
    if (solaLettura) {
        protezione.emplace(cartella.path());
        QVERIFY(protezione->efficace());
    }
    const auto scritte = Esportazione::scrivi(m_grande->archivio(), std::nullopt, percorso,
                                              csv ? Esportazione::Formato::Csv : Esportazione::Formato::Xlsx);
    protezione.reset();
    QVERIFY2(!scritte, "a failed export was reported as written");
    QVERIFY2(scritte.errore().contains(motivo), qPrintable(scritte.errore()));
    QCOMPARE(contenuto(percorso), vecchio);
    QCOMPARE(voci(cartella.path()), prima); // nothing provisional left
#endif
}

void TestEsportazione::riempiGrande() {
    if (m_grande)
        return;
    // About 400 kB of CSV, 140 kB of workbook and 2 MB of workbook data before compression.
    auto db = std::make_unique<ArchivioTemporaneo>();
    for (qint32 codice = 1; codice <= Grande; ++codice) {
        QVERIFY(db->archivio().salvaModello(Modello{codice, QStringLiteral("Modello %1").arg(codice)}));
        for (Foglio f : {Foglio::Lavorazioni, Foglio::Materiali, Foglio::Costi}) {
            Riga r;
            const QStringList colonne = Archivio::colonne(f);
            for (int i = 0; i < colonne.size(); ++i)
                r.insert(colonne[i], colonne[i].startsWith(QLatin1Char('p')) ? 1.0 : codice * 1.37 + i / 7.0);
            QVERIFY(db->archivio().salvaRiga(f, codice, r));
        }
    }
    m_grande = std::move(db);
}

void TestEsportazione::discoCheSiRiempie() {
#ifndef OFFERTIX_CONDIZIONI
    QSKIP("a full disk is made on Linux only");
#else
    if (!Condizioni::montaggiPossibili())
        QSKIP("this system allows no mount of the test's own: no full disk to write on");
    riempiGrande();
    QVERIFY(m_grande);
    // Disks with room for the compressed workbook but not always for the data it is made
    // from: either the export is refused with the old file as it was, or it is whole.
    int rifiutate = 0;
    for (int kib = 1150; kib <= 2250; kib += 100) {
        QTemporaryDir cartella;
        Condizioni::DiscoTmpfs disco(cartella.path(), kib);
        QVERIFY2(disco.montato(), qPrintable(disco.errore()));
        const QString percorso = cartella.filePath(QStringLiteral("elenco.xlsx"));
        const QByteArray vecchio("l'esportazione di ieri");
        {
            QFile f(percorso);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(vecchio);
        }
        const auto scritte =
            Esportazione::scrivi(m_grande->archivio(), std::nullopt, percorso, Esportazione::Formato::Xlsx);
        if (!scritte) {
            ++rifiutate;
            QVERIFY2(scritte.errore().contains(QLatin1String("il disco")), qPrintable(scritte.errore()));
            QCOMPARE(contenuto(percorso), vecchio);
            QCOMPARE(voci(cartella.path()), QStringList{QStringLiteral("elenco.xlsx")});
            continue;
        }
        const QJsonObject letto = leggi(QStringLiteral("xlsx"), percorso);
        QVERIFY2(!letto.isEmpty() && !letto.contains(QLatin1String("errore")),
                 qPrintable(QStringLiteral("%1 KiB: written as whole, unreadable (%2)")
                                .arg(kib)
                                .arg(letto[QLatin1String("errore")].toString())));
        QCOMPARE(letto[QLatin1String("righe")].toArray().size(), Grande);
    }
    qInfo("CIFRE %d esportazioni rifiutate su %d", rifiutate, (2250 - 1150) / 100 + 1);
#endif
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

void TestEsportazione::annullata() {
    riempiGrande();
    QVERIFY(m_grande);
    for (const auto formato : {Esportazione::Formato::Csv, Esportazione::Formato::Xlsx}) {
        for (const bool cera : {true, false}) {
            QTemporaryDir cartella;
            const QString percorso =
                cartella.filePath(formato == Esportazione::Formato::Csv ? QStringLiteral("elenco.csv")
                                                                        : QStringLiteral("elenco.xlsx"));
            const QByteArray vecchio("l'esportazione di ieri");
            if (cera) {
                QFile f(percorso);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(vecchio);
            }
            const QStringList prima = voci(cartella.path());
            int ultima = 0;
            bool inOrdine = true;
            const auto scritte =
                Esportazione::scrivi(m_grande->archivio(), std::nullopt, percorso, formato, [&](int righe) {
                    inOrdine = inOrdine && righe == ultima + 1;
                    ultima = righe;
                    return righe < Grande / 2;
                });
            QVERIFY2(!scritte, "a stopped export was reported as written");
            QCOMPARE(scritte.errore(), Esportazione::annullata());
            QVERIFY(inOrdine);
            QCOMPARE(ultima, Grande / 2);           // stopped at once, not at the end
            QCOMPARE(voci(cartella.path()), prima); // nothing provisional left, nothing new
            if (cera)
                QCOMPARE(contenuto(percorso), vecchio);
        }
    }
}

void TestEsportazione::avanzamentoFinoAllaFine() {
    riempiGrande();
    QVERIFY(m_grande);
    for (const auto formato : {Esportazione::Formato::Csv, Esportazione::Formato::Xlsx}) {
        const bool csv = formato == Esportazione::Formato::Csv;
        QTemporaryDir cartella;
        const QString percorso =
            cartella.filePath(csv ? QStringLiteral("tutto.csv") : QStringLiteral("tutto.xlsx"));
        int chiamate = 0;
        int ultima = 0;
        const auto scritte =
            Esportazione::scrivi(m_grande->archivio(), std::nullopt, percorso, formato, [&](int righe) {
                ++chiamate;
                ultima = righe;
                return true;
            });
        QVERIFY2(scritte, qPrintable(scritte.errore()));
        QCOMPARE(*scritte, Grande);
        QCOMPARE(chiamate, Grande);
        QCOMPARE(ultima, Grande);
        const QJsonObject letto = leggi(csv ? QStringLiteral("csv") : QStringLiteral("xlsx"), percorso,
                                        csv ? QStringLiteral(",") : QString());
        QCOMPARE(letto[QLatin1String("righe")].toArray().size(), Grande);
        QCOMPARE(voci(cartella.path()), QStringList{QFileInfo(percorso).fileName()});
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

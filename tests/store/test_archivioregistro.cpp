// The store's operations behind the register window: the list with customer, total and
// confirmation, the copy of a model with every per-model row, the deletion of those rows, and
// the moment a summary is confirmed.

#include "store/archivio.h"
#include "tests/support/archiviotemporaneo.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

using namespace offertix;

namespace {

// What the register window's reads hand over, kept past each call (the texts copied).
struct Letto {
    QList<QPair<qint32, QString>> modelli, clienti, conferme;
    QList<QPair<qint32, double>> totali;

    LetturaElenco lettura() {
        LetturaElenco l;
        l.modello = [this](qint32 c, QStringView t) { modelli.append({c, t.toString()}); };
        l.cliente = [this](qint32 c, QStringView t) { clienti.append({c, t.toString()}); };
        l.totale = [this](qint32 c, double v) { totali.append({c, v}); };
        l.conferma = [this](qint32 c, QStringView t) { conferme.append({c, t.toString()}); };
        return l;
    }
};

// Every per-model table with the columns a copy must carry.
const QList<QPair<QString, QString>> TabelleConColonne = {
    {QStringLiteral("Costi"), QStringLiteral("v1, v2, v3, v4, v5")},
    {QStringLiteral("Lavorazioni"), QStringLiteral("v1, v17, v35")},
    {QStringLiteral("Materiali"), QStringLiteral("v1, v23, p1, p2, p3")},
    {QStringLiteral("Totali"), QStringLiteral("v1, v9, v11")},
    {QStringLiteral("Offerta"), QStringLiteral("cliente, riferimento, data, validita, note, dettagliato")},
    {QStringLiteral("Conferme"), QStringLiteral("data")},
};

// One row of a table as text, column by column (NULL as "NULL").
QString riga(const ArchivioTemporaneo& db, const QString& tabella, const QString& colonne, qint32 codice) {
    const QVariantList v =
        db.sql(QStringLiteral("SELECT %1 FROM %2 WHERE codice = ?")
                   .arg(QStringLiteral("COALESCE(CAST(") +
                            colonne.split(QStringLiteral(", "))
                                .join(QStringLiteral(" AS TEXT), 'NULL') || '|' || COALESCE(CAST(")) +
                            QStringLiteral(" AS TEXT), 'NULL')"),
                        tabella),
               {codice});
    return v.isEmpty() ? QString() : v.first().toString();
}

// A model with a row in every per-model table, Offerta and Conferme included.
void modelloCompleto(ArchivioTemporaneo& db, qint32 codice, const QString& descr) {
    Archivio& a = db.archivio();
    QVERIFY(a.salvaModello(Modello{codice, descr}));
    for (Foglio f : {Foglio::Costi, Foglio::Lavorazioni, Foglio::Materiali, Foglio::Totali}) {
        Riga r;
        const QStringList colonne = Archivio::colonne(f);
        for (int i = 0; i < colonne.size(); ++i)
            r.insert(colonne[i], i == 2 ? std::nullopt : std::optional<double>(codice * 100 + i + 0.5));
        QVERIFY(a.salvaRiga(f, codice, r));
    }
    db.sql(QStringLiteral(
               "INSERT INTO Offerta (codice, cliente, riferimento, data, validita, note, dettagliato) "
               "VALUES (?, ?, 'R-1', '2026-01-02', 60, NULL, 0)"),
           {codice, QStringLiteral("Cliente %1").arg(codice)});
}

} // namespace

class TestArchivioRegistro : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { OFFERTIX_RICHIEDI_SERVER(); }
    void tabelleAggiunteSenzaToccareLeAltre();
    void elencoConClienteTotaleEConferma();
    void elencoInOgniCodifica_data();
    void elencoInOgniCodifica();
    void confermaDelRiepilogo();
    void duplicaCopiaOgniRiga();
    void duplicaSenzaCodiceLibero();
    void duplicaModelloInesistente();
    void duplicaFallitaAMetaNonLasciaNulla();
    void eliminaOgniRigaDelModello();
    void esportazioneInOrdineScelto();
};

void TestArchivioRegistro::tabelleAggiunteSenzaToccareLeAltre() {
    OFFERTIX_SOLO_FILE();
    ArchivioTemporaneo db;
    const QVariantList sql = db.sql(QStringLiteral("SELECT sql FROM sqlite_master WHERE name IN ('Offerta', "
                                                   "'Conferme') ORDER BY name"));
    QCOMPARE(sql,
             (QVariantList{
                 QStringLiteral("CREATE TABLE Conferme (codice INTEGER NOT NULL UNIQUE, data TEXT NOT NULL)"),
                 QStringLiteral("CREATE TABLE Offerta (codice INTEGER NOT NULL UNIQUE, cliente TEXT, "
                                "riferimento TEXT, data TEXT, validita INTEGER, note TEXT, dettagliato "
                                "INTEGER)")}));
    // Totali keeps its columns: the moment lives beside it.
    QCOMPARE(db.sql(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('Totali')")).value(0).toInt(), 12);
    // An Offerta made elsewhere (by a newer program) is kept as it is.
    db.sql(QStringLiteral("DROP TABLE Offerta"));
    db.sql(QStringLiteral(
        "CREATE TABLE Offerta (codice INTEGER NOT NULL UNIQUE, cliente TEXT, riferimento TEXT, "
        "data TEXT, validita INTEGER, note TEXT, dettagliato INTEGER, altro TEXT)"));
    db.riapri();
    QCOMPARE(db.sql(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('Offerta')")).value(0).toInt(), 8);
}

void TestArchivioRegistro::elencoConClienteTotaleEConferma() {
    ArchivioTemporaneo db;
    modelloCompleto(db, 5, QStringLiteral("Coperchio"));
    QVERIFY(db.archivio().salvaModello(Modello{2, QStringLiteral("Senza niente")}));
    Letto letto;
    QVERIFY(db.archivio().leggiElenco(letto.lettura()));
    using Testo = QPair<qint32, QString>;
    QCOMPARE(letto.modelli, (QList<Testo>{{5, QStringLiteral("Coperchio")}, {2, QStringLiteral("Senza niente")}}));
    QCOMPARE(letto.clienti, (QList<Testo>{{5, QStringLiteral("Cliente 5")}}));
    // v9 is the ninth column
    QCOMPARE(letto.totali, (QList<QPair<qint32, double>>{{5, 5 * 100 + 8 + 0.5}}));
    QCOMPARE(letto.conferme.size(), 1);
    QCOMPARE(letto.conferme[0].first, 5);
    QVERIFY(QDateTime::fromString(letto.conferme[0].second, Qt::ISODate).isValid());
}

void TestArchivioRegistro::elencoInOgniCodifica_data() {
    QTest::addColumn<bool>("utf8"); // an older file made in UTF-8, or a new one (UTF-16)
    QTest::newRow("file nuovo") << false;
    QTest::newRow("file UTF-8 esistente") << true;
}

// The list reads its texts as the file holds them: accents, characters outside the basic
// plane, a long description followed by shorter and empty ones, whole.
void TestArchivioRegistro::elencoInOgniCodifica() {
    OFFERTIX_SOLO_FILE();
    QFETCH(bool, utf8);
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    const auto aMano = [&](const QStringList& istruzioni, const QVariantList& valori = {}) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mano"));
            db.setDatabaseName(percorso);
            QVERIFY(db.open());
            QSqlQuery q(db);
            for (const QString& i : istruzioni) {
                QVERIFY(q.prepare(i));
                for (const QVariant& v : valori)
                    q.addBindValue(v);
                QVERIFY2(q.exec(), qPrintable(i));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("mano"));
    };
    if (utf8)
        aMano({QStringLiteral("CREATE TABLE Modello (codice INTEGER NOT NULL UNIQUE, descr TEXT)")});
    const QString lunga = QStringLiteral("Ghiera Ø 40 «però» – 日本 𝄞 ") + QString(200, QLatin1Char('x'));
    const QList<Modello> modelli = {{3, lunga}, {1, QStringLiteral("Là")}, {7, QString()}};
    {
        auto archivio = Archivio::apri(percorso);
        QVERIFY2(archivio.ok(), qPrintable(archivio.errore()));
        for (const Modello& m : modelli)
            QVERIFY(archivio->get()->salvaModello(m));
    }
    const QString cliente = QStringLiteral("Società Ø 𝄞");
    aMano({QStringLiteral("INSERT INTO Offerta (codice, cliente) VALUES (1, ?)")}, {cliente});
    auto archivio = Archivio::apri(percorso);
    QVERIFY2(archivio.ok(), qPrintable(archivio.errore()));
    Letto letto;
    QVERIFY(archivio->get()->leggiElenco(letto.lettura()));
    QCOMPARE(letto.modelli.size(), modelli.size());
    for (int i = 0; i < modelli.size(); ++i) {
        QCOMPARE(letto.modelli[i].first, modelli[i].codice);
        QCOMPARE(letto.modelli[i].second, modelli[i].descr);
    }
    QCOMPARE(letto.clienti, (QList<QPair<qint32, QString>>{{1, cliente}}));

    // A table that cannot be read is an error, not a shorter list.
    aMano({QStringLiteral("DROP TABLE Conferme"),
           QStringLiteral("CREATE VIEW Conferme AS SELECT codice, data FROM Assente")});
    auto rotto = Archivio::apri(percorso);
    QVERIFY2(rotto.ok(), qPrintable(rotto.errore()));
    Letto nulla;
    QVERIFY(!rotto->get()->leggiElenco(nulla.lettura()));
}

void TestArchivioRegistro::confermaDelRiepilogo() {
    ArchivioTemporaneo db;
    QVERIFY(db.archivio().salvaModello(Modello{4, QStringLiteral("m")}));
    // A sheet other than the summary is no confirmation of the quote.
    QVERIFY(db.archivio().salvaRiga(Foglio::Costi, 4, Riga{}));
    QCOMPARE(db.righe(QStringLiteral("Conferme")), 0);
    const QDateTime prima = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(db.archivio().salvaRiga(Foglio::Totali, 4, Riga{}));
    QVERIFY(db.archivio().salvaRiga(Foglio::Totali, 4, Riga{}));
    QCOMPARE(db.righe(QStringLiteral("Conferme")), 1);
    const QDateTime data = QDateTime::fromString(
        db.sql(QStringLiteral("SELECT data FROM Conferme WHERE codice = 4")).value(0).toString(),
        Qt::ISODate);
    QVERIFY(data >= prima && data <= QDateTime::currentDateTime().addSecs(1));

    // The two rows go together: a Conferme that refuses the write refuses the summary too.
    OFFERTIX_SOLO_FILE();
    db.sql(QStringLiteral(
        "CREATE TRIGGER rifiuta BEFORE UPDATE ON Conferme BEGIN SELECT RAISE(ABORT, 'no'); END"));
    Riga r;
    r.insert(QStringLiteral("v9"), 777.0);
    QVERIFY(!db.archivio().salvaRiga(Foglio::Totali, 4, r));
    QVERIFY(db.sql(QStringLiteral("SELECT v9 FROM Totali WHERE codice = 4")).value(0).isNull());
}

void TestArchivioRegistro::duplicaCopiaOgniRiga() {
    ArchivioTemporaneo db;
    modelloCompleto(db, 5, QStringLiteral("Coperchio L'arco"));
    modelloCompleto(db, 9, QStringLiteral("Altro"));
    QStringList prima;
    for (const auto& [tabella, colonne] : TabelleConColonne)
        prima << riga(db, tabella, colonne, 5);

    const auto copia = db.archivio().duplicaModello(5);
    QVERIFY2(copia, qPrintable(copia.errore()));
    QCOMPARE(**copia, 10); // the next free code
    QCOMPARE(db.sql(QStringLiteral("SELECT descr FROM Modello WHERE codice = 10")).value(0).toString(),
             QStringLiteral("Coperchio L'arco (copia)"));
    for (int i = 0; i < TabelleConColonne.size(); ++i) {
        const auto& [tabella, colonne] = TabelleConColonne[i];
        QVERIFY2(!prima[i].isEmpty(), qPrintable(tabella));
        QCOMPARE(riga(db, tabella, colonne, 10), prima[i]); // empty columns stay empty
        QCOMPARE(riga(db, tabella, colonne, 5), prima[i]);  // the original is unchanged
        QCOMPARE(
            db.sql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE codice = 10").arg(tabella)).value(0).toInt(),
            1);
    }
    QCOMPARE(db.sql(QStringLiteral("SELECT descr FROM Modello WHERE codice = 5")).value(0).toString(),
             QStringLiteral("Coperchio L'arco"));

    // A model with no sheet rows copies to a model with none.
    QVERIFY(db.archivio().salvaModello(Modello{11, QStringLiteral("Vuoto")}));
    const auto vuota = db.archivio().duplicaModello(11);
    QVERIFY(vuota && vuota->has_value());
    for (const auto& t : TabelleConColonne)
        QCOMPARE(db.sql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE codice = ?").arg(t.first), {**vuota})
                     .value(0)
                     .toInt(),
                 0);
}

void TestArchivioRegistro::duplicaSenzaCodiceLibero() {
    ArchivioTemporaneo db;
    modelloCompleto(db, 5, QStringLiteral("Uno"));
    QVERIFY(
        db.archivio().salvaModello(Modello{std::numeric_limits<qint32>::max(), QStringLiteral("Ultimo")}));
    const auto copia = db.archivio().duplicaModello(5);
    QVERIFY(copia);
    QCOMPARE(*copia, std::nullopt);
    QCOMPARE(db.righe(QStringLiteral("Modello")), 2);
    QCOMPARE(db.righe(QStringLiteral("Lavorazioni")), 1);
}

void TestArchivioRegistro::duplicaModelloInesistente() {
    ArchivioTemporaneo db;
    const auto copia = db.archivio().duplicaModello(42);
    QVERIFY(!copia);
    QVERIFY(copia.errore().contains(QStringLiteral("42")));
    QCOMPARE(db.righe(QStringLiteral("Modello")), 0);
}

void TestArchivioRegistro::duplicaFallitaAMetaNonLasciaNulla() {
    OFFERTIX_SOLO_FILE();
    ArchivioTemporaneo db;
    modelloCompleto(db, 5, QStringLiteral("Uno"));
    // Materiali refuses the copy's row, after Modello, Costi and Lavorazioni took theirs.
    db.sql(QStringLiteral(
        "CREATE TRIGGER rifiuta BEFORE INSERT ON Materiali BEGIN SELECT RAISE(ABORT, 'rifiutata'); "
        "END"));
    const auto copia = db.archivio().duplicaModello(5);
    QVERIFY(!copia);
    QVERIFY2(copia.errore().contains(QStringLiteral("rifiutata")), qPrintable(copia.errore()));
    QCOMPARE(db.righe(QStringLiteral("Modello")), 1);
    for (const auto& t : TabelleConColonne)
        QCOMPARE(db.righe(t.first), 1);
    // The file is usable afterwards: the next copy goes through.
    db.sql(QStringLiteral("DROP TRIGGER rifiuta"));
    const auto seconda = db.archivio().duplicaModello(5);
    QVERIFY(seconda && seconda->has_value());
    QCOMPARE(**seconda, 6);
}

void TestArchivioRegistro::eliminaOgniRigaDelModello() {
    ArchivioTemporaneo db;
    modelloCompleto(db, 5, QStringLiteral("Uno"));
    modelloCompleto(db, 6, QStringLiteral("Due"));
    QVERIFY(*db.archivio().eliminaModello(5));
    for (const auto& t : TabelleConColonne) {
        QCOMPARE(
            db.sql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE codice = 5").arg(t.first)).value(0).toInt(),
            0);
        QCOMPARE(
            db.sql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE codice = 6").arg(t.first)).value(0).toInt(),
            1);
    }
}

void TestArchivioRegistro::esportazioneInOrdineScelto() {
    ArchivioTemporaneo db;
    modelloCompleto(db, 5, QStringLiteral("Uno"));
    modelloCompleto(db, 6, QStringLiteral("Due"));
    QVERIFY(db.archivio().salvaModello(Modello{1, QStringLiteral("Tre")}));
    const QList<ColonnaEsportata> colonne = Archivio::colonneEsportate();
    QCOMPARE(colonne.size(), 2 + 5 + 1 + 35 + 26 + 5 + 11);
    const auto leggi = [&](const std::optional<QList<qint32>>& codici) {
        QList<QVariantList> righe;
        const auto esito = db.archivio().scorriEsportazione(codici, [&](const QVariantList& v, QString&) {
            righe << v;
            return true;
        });
        if (!esito)
            qWarning("%s", qPrintable(esito.errore()));
        return righe;
    };
    const QList<QVariantList> tutte = leggi(std::nullopt);
    QCOMPARE(tutte.size(), 3);
    QCOMPARE(tutte[0][0].toInt(), 5);
    QCOMPARE(tutte[2][0].toInt(), 1);
    QCOMPARE(tutte[0][2].toString(), QStringLiteral("Cliente 5"));
    QVERIFY(!tutte[2][2].isValid()); // no quote details: empty, not a text
    int totale = -1;
    for (int i = 0; i < colonne.size(); ++i)
        if (colonne[i].tabella == QLatin1String("Totali") && colonne[i].colonna == QLatin1String("v9"))
            totale = i;
    QVERIFY(totale > 0);
    QCOMPARE(tutte[1][totale].toDouble(), 6 * 100 + 8 + 0.5);
    QVERIFY(!tutte[2][totale].isValid());

    // The shown rows in the shown order; a code no model has gives no row. Twice, as the
    // chosen codes are forgotten between exports.
    for (int volta = 0; volta < 2; ++volta) {
        const QList<QVariantList> scelte = leggi(QList<qint32>{1, 99, 5});
        QCOMPARE(scelte.size(), 2);
        QCOMPARE(scelte[0][0].toInt(), 1);
        QCOMPARE(scelte[1][0].toInt(), 5);
    }
    // A callback that stops gives its reason back.
    const auto fermata = db.archivio().scorriEsportazione(std::nullopt, [](const QVariantList&, QString& e) {
        e = QStringLiteral("basta");
        return false;
    });
    QVERIFY(!fermata);
    QCOMPARE(fermata.errore(), QStringLiteral("basta"));
}

QTEST_GUILESS_MAIN(TestArchivioRegistro)
#include "test_archivioregistro.moc"

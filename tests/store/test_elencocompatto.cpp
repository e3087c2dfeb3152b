// The main window's compact list of the register: every model in table order with its
// description whole, in a new file (UTF-16) and in an older UTF-8 one, Latin-1 or not; an
// empty register; and a Modello that cannot be read reported as an error, not as a shorter
// list. A store opened with its check aside gives the same list, read on the check's
// connection, once: the next reading, and any reading after a write, is the register as it is
// then; the opening keeps the register while its check runs aside. Built by hand, the list gives back every code and description as added, whatever runs
// the codes make and however long the descriptions are.

#include "store/apertura.h"
#include "store/archivio.h"
#include "store/elencocompatto.h"
#include "store/motorefile.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace offertix;

class TestElencoCompatto : public QObject {
    Q_OBJECT
private slots:
    void inOrdineDiTabella_data();
    void inOrdineDiTabella();
    void registroVuoto();
    void disposizione_data();
    void disposizione();
    void inDisparteUnaVolta();
    void inDisparteScartatoDaUnaScrittura();
    void aperturaTieneIlRegistro();
    void righeSparse_data();
    void righeSparse();
    void modelloIlleggibile();

private:
    // Runs statements on the file through a connection of its own.
    static void aMano(const QString& percorso, const QStringList& istruzioni);
};

void TestElencoCompatto::aMano(const QString& percorso, const QStringList& istruzioni) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mano"));
        db.setDatabaseName(percorso);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& i : istruzioni)
            QVERIFY2(q.exec(i), qPrintable(i));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mano"));
}

void TestElencoCompatto::inOrdineDiTabella_data() {
    QTest::addColumn<bool>("utf8"); // an older file made in UTF-8, or a new one (UTF-16)
    // The description beyond Latin-1 first, or after Latin-1 ones, which then move to UTF-16.
    QTest::addColumn<bool>("largaInFondo");
    // Read by the store's connection, or aside with the check, reopened.
    QTest::addColumn<bool>("inDisparte");
    for (const bool inDisparte : {false, true}) {
        const char* come = inDisparte ? ", letto in disparte" : "";
        QTest::addRow("file nuovo%s", come) << false << false << inDisparte;
        QTest::addRow("file UTF-8 esistente%s", come) << true << false << inDisparte;
        QTest::addRow("file nuovo, la descrizione non Latin-1 in fondo%s", come) << false << true << inDisparte;
        QTest::addRow("file UTF-8 esistente, la descrizione non Latin-1 in fondo%s", come)
            << true << true << inDisparte;
    }
}

// Codes out of numeric order, a renamed model that keeps its place, accents, a character
// outside the basic plane, a long description between short and empty ones.
void TestElencoCompatto::inOrdineDiTabella() {
    QFETCH(bool, utf8);
    QFETCH(bool, largaInFondo);
    QFETCH(bool, inDisparte);
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    if (utf8)
        aMano(percorso,
              {QStringLiteral("CREATE TABLE Modello (codice INTEGER NOT NULL UNIQUE, descr TEXT)")});
    const QString lunga = QStringLiteral("Ghiera Ø 40 «però» – 日本 𝄞 ") + QString(300, QLatin1Char('x'));
    QList<Modello> modelli = {
        {30, lunga}, {1, QStringLiteral("Là")}, {7, QString()}, {12, QStringLiteral("Tappo")}};
    if (largaInFondo)
        modelli.move(0, modelli.size() - 1);
    auto archivio = Archivio::apri(percorso);
    QVERIFY2(archivio.ok(), qPrintable(archivio.errore()));
    for (const Modello& m : modelli)
        QVERIFY(archivio->get()->salvaModello(m));
    modelli[1].descr = QStringLiteral("Là, rinominato");
    QVERIFY(archivio->get()->salvaModello(modelli[1]));
    std::unique_ptr<Apertura> apertura;
    if (inDisparte) {
        if (!MotoreFile::letturaDiretta())
            QSKIP("questa build legge SQLite solo attraverso Qt SQL: niente controllo né lettura in "
                  "disparte (OFFERTIX_SQLITE_DIRETTO spento)");
        auto aperta = Apertura::apri(percorso, 10000, nullptr, Archivio::Verifica::InDisparte);
        QVERIFY2(aperta.ok(), qPrintable(aperta.errore()));
        apertura = std::move(aperta).valore();
        QVERIFY(apertura->verificaInCorso());
    }

    const auto elenco = apertura ? apertura->leggiElenco() : ElencoCompatto::leggi(**archivio);
    QVERIFY2(elenco.ok(), qPrintable(elenco.errore()));
    QCOMPARE(elenco->size(), modelli.size());
    for (int i = 0; i < modelli.size(); ++i) {
        QCOMPARE(elenco->codice(i), modelli[i].codice);
        QCOMPARE(elenco->descrizione(i), modelli[i].descr);
    }
}

void TestElencoCompatto::registroVuoto() {
    QTemporaryDir cartella;
    auto archivio = Archivio::apri(cartella.filePath(QStringLiteral("Offertix.mdb")));
    QVERIFY2(archivio.ok(), qPrintable(archivio.errore()));
    const auto elenco = ElencoCompatto::leggi(**archivio);
    QVERIFY(elenco.ok());
    QVERIFY(elenco->isEmpty());
}

void TestElencoCompatto::disposizione_data() {
    QTest::addColumn<QList<qint32>>("codici");
    QTest::addColumn<int>("largaDa"); // the first description beyond Latin-1; -1: none
    const auto da = [](qint32 primo, qint32 ultimo) {
        QList<qint32> c;
        for (qint32 i = primo; primo <= ultimo ? i <= ultimo : i >= ultimo; primo <= ultimo ? ++i : --i)
            c << i;
        return c;
    };
    QTest::newRow("codici di seguito") << da(1, 1000) << -1;
    QTest::newRow("codici con buchi") << da(1, 300) + da(305, 600) + da(1000, 1200) + QList<qint32>{7} << -1;
    QTest::newRow("codici all'indietro") << da(1000, 1) << -1;
    QList<qint32> sparsi = da(1, 5000);
    for (int i = 0; i < 7000; ++i)
        sparsi << qint32((i * 7919) % 100003);
    QTest::newRow("di seguito, poi sparsi") << sparsi << -1;
    QTest::newRow("intorno ai limiti") << QList<qint32>{2147483646, 2147483647, -2147483647 - 1, 0, 1, -5, -4}
                                      << -1;
    QTest::newRow("una descrizione non Latin-1 a metà") << da(1, 700) << 333;
    QTest::newRow("non Latin-1 dalla prima") << sparsi << 0;
}

// Descriptions empty, short, and of 254, 255, 256 and thousands of characters, across the
// blocks of 64 the list counts them in.
void TestElencoCompatto::disposizione() {
    QFETCH(QList<qint32>, codici);
    QFETCH(int, largaDa);
    static const QList<int> Lunghezze{0, 1, 254, 255, 256, 3000, 30, 12, 0, 70000, 40};
    QStringList attese;
    ElencoCompatto elenco;
    elenco.riserva(codici.size(), codici.size() * 20);
    for (int i = 0; i < codici.size(); ++i) {
        QString d;
        const int l = Lunghezze[(i * 5 + i / 64) % Lunghezze.size()];
        for (int k = 0; k < l; ++k)
            d += QChar(u'a' + (i + k) % 26);
        if (i == largaDa)
            d += QStringLiteral(" 日本");
        else if (!d.isEmpty())
            d[0] = QChar(u'à');
        attese << d;
        elenco.aggiungi(codici[i], d);
    }
    QCOMPARE(elenco.size(), codici.size());
    for (int i = 0; i < codici.size(); ++i) {
        QCOMPARE(elenco.codice(i), codici[i]);
        if (elenco.descrizione(i) != attese[i])
            QFAIL(qPrintable(QStringLiteral("descrizione %1").arg(i)));
    }
}

// The list read aside is given once: a second reading sees what another program wrote meanwhile.
void TestElencoCompatto::inDisparteUnaVolta() {
    if (!MotoreFile::letturaDiretta())
        QSKIP("questa build legge SQLite solo attraverso Qt SQL: niente controllo né lettura in disparte "
              "(OFFERTIX_SQLITE_DIRETTO spento)");
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    {
        auto archivio = Archivio::apri(percorso);
        QVERIFY2(archivio.ok(), qPrintable(archivio.errore()));
        for (qint32 c = 1; c <= 50; ++c)
            QVERIFY(archivio->get()->salvaModello({c, QStringLiteral("modello %1").arg(c)}));
    }
    auto apertura = Apertura::apri(percorso, 10000, nullptr, Archivio::Verifica::InDisparte);
    QVERIFY2(apertura.ok(), qPrintable(apertura.errore()));
    Apertura& a = **apertura;
    bool pronto = false;
    a.quandoElencoPronto([&] { pronto = true; });
    QTRY_VERIFY(pronto);
    QVERIFY(!a.elencoInArrivo());
    aMano(percorso, {QStringLiteral("INSERT INTO Modello (codice, descr) VALUES (51, 'scritto da un altro')")});
    const auto prima = a.leggiElenco();
    QVERIFY(prima.ok());
    QCOMPARE(prima->size(), 50); // as the file was when opened
    const auto seconda = a.leggiElenco();
    QVERIFY(seconda.ok());
    QCOMPARE(seconda->size(), 51);
    QCOMPARE(seconda->descrizione(50), QStringLiteral("scritto da un altro"));
}

// A write before the first reading leaves the list read aside behind: the reading is the
// register with the write.
void TestElencoCompatto::inDisparteScartatoDaUnaScrittura() {
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    {
        auto archivio = Archivio::apri(percorso);
        QVERIFY2(archivio.ok(), qPrintable(archivio.errore()));
        QVERIFY(archivio->get()->salvaModello({1, QStringLiteral("primo")}));
    }
    auto apertura = Apertura::apri(percorso, 10000, nullptr, Archivio::Verifica::InDisparte);
    QVERIFY2(apertura.ok(), qPrintable(apertura.errore()));
    Apertura& a = **apertura;
    QVERIFY(a.archivio().salvaModello({2, QStringLiteral("secondo")}));
    QVERIFY(!a.elencoInArrivo());
    const auto elenco = a.leggiElenco();
    QVERIFY(elenco.ok());
    QCOMPARE(elenco->size(), 2);
    QCOMPARE(elenco->codice(1), 2);
    // Nothing read aside is waited for any more.
    bool chiamato = false;
    a.quandoElencoPronto([&] { chiamato = true; });
    QTRY_VERIFY(chiamato);
}

// While its check runs aside the opening keeps the register, whose first write takes the
// check's result; opened with the check at once, the register can go to an owner of its own.
void TestElencoCompatto::aperturaTieneIlRegistro() {
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    {
        auto subito = Apertura::apri(percorso);
        QVERIFY2(subito.ok(), qPrintable(subito.errore()));
        QVERIFY(!(*subito)->verificaInCorso());
        std::unique_ptr<Archivio> archivio = (*subito)->prendiArchivio();
        QVERIFY(archivio);
        QVERIFY(archivio->salvaModello({1, QStringLiteral("primo")}).ok());
    }
    if (!MotoreFile::letturaDiretta())
        QSKIP("questa build legge SQLite solo attraverso Qt SQL: niente controllo in disparte "
              "(OFFERTIX_SQLITE_DIRETTO spento)");
    auto apertura = Apertura::apri(percorso, 10000, nullptr, Archivio::Verifica::InDisparte);
    QVERIFY2(apertura.ok(), qPrintable(apertura.errore()));
    Apertura& a = **apertura;
    QVERIFY(a.verificaInCorso());
    QVERIFY(!a.prendiArchivio());
    QVERIFY(a.archivio().salvaModello({2, QStringLiteral("secondo")}).ok());
    QVERIFY(!a.verificaInCorso());
    QVERIFY(!a.archivio().danneggiato());
    const auto trovato = a.archivio().trovaPerCodice(2);
    QVERIFY(trovato.ok() && trovato->has_value());
}

// Models deleted leave gaps in the table's rowids, and another program may have put a model at
// a rowid far beyond the others: the list is every model still there, in table order, and the
// store reads as before afterwards.
void TestElencoCompatto::righeSparse_data() {
    QTest::addColumn<qint64>("lontano"); // the rowid of the last model; 0: none so far
    QTest::newRow("buchi dei modelli eliminati") << qint64(0);
    QTest::newRow("un modello a un rowid lontanissimo") << qint64(40'000'000);
}

void TestElencoCompatto::righeSparse() {
    QFETCH(qint64, lontano);
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    auto archivio = Archivio::apri(percorso);
    QVERIFY2(archivio.ok(), qPrintable(archivio.errore()));
    QList<Modello> attesi;
    for (qint32 codice = 1; codice <= 60; ++codice) {
        QVERIFY(archivio->get()->salvaModello({codice, QStringLiteral("Stampo %1").arg(codice)}));
        attesi << Modello{codice, QStringLiteral("Stampo %1").arg(codice)};
    }
    for (qint32 codice = 10; codice <= 50; ++codice)
        QVERIFY(archivio->get()->eliminaModello(codice));
    attesi.erase(attesi.begin() + 9, attesi.begin() + 50);
    if (lontano > 0) {
        aMano(percorso, {QStringLiteral("INSERT INTO Modello (rowid, codice, descr) VALUES (%1, 99, 'Lontano')")
                             .arg(lontano)});
        attesi << Modello{99, QStringLiteral("Lontano")};
    }
    const auto elenco = ElencoCompatto::leggi(**archivio);
    QVERIFY2(elenco.ok(), qPrintable(elenco.errore()));
    QCOMPARE(elenco->size(), attesi.size());
    for (int i = 0; i < attesi.size(); ++i) {
        QCOMPARE(elenco->codice(i), attesi[i].codice);
        QCOMPARE(elenco->descrizione(i), attesi[i].descr);
    }
    // The store's own reads after it: the models found, as before the list was read.
    const auto trovato = archivio->get()->trovaPerCodice(60);
    QVERIFY(trovato.ok() && trovato->has_value());
    QCOMPARE((*trovato)->descr, QStringLiteral("Stampo 60"));
}

void TestElencoCompatto::modelloIlleggibile() {
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    auto archivio = Archivio::apri(percorso);
    QVERIFY2(archivio.ok(), qPrintable(archivio.errore()));
    QVERIFY(archivio->get()->salvaModello(Modello{1, QStringLiteral("Coperchio")}));
    // Another program leaves a Modello that no statement can read.
    aMano(percorso, {QStringLiteral("ALTER TABLE Modello RENAME TO Vecchio"),
                     QStringLiteral("CREATE VIEW Modello AS SELECT codice, descr FROM Assente")});
    const auto elenco = ElencoCompatto::leggi(**archivio);
    QVERIFY(!elenco.ok());
    QVERIFY(!elenco.errore().isEmpty());
}

QTEST_MAIN(TestElencoCompatto)
#include "test_elencocompatto.moc"

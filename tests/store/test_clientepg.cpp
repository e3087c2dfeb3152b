// libpq loaded at the first use of a server: not in the process before, resolved from the
// system's library at the first connection string read, the same parser's answers through it,
// and an Italian reason naming the library when it cannot be loaded or lacks a function.

#include "store/clientepg.h"
#include "store/collegamento.h"
#include "tests/support/librerie.h"

#include <QTest>

using namespace offertix;

class TestClientePg : public QObject {
    Q_OBJECT

private slots:
    void caricataAlPrimoUso();
    void librerieInutilizzabili_data();
    void librerieInutilizzabili();
};

void TestClientePg::caricataAlPrimoUso() {
#ifndef Q_OS_LINUX
    QSKIP("le mappe del processo si leggono su Linux");
#endif
    // Nothing of the store the test links maps libpq by itself: a link to it would.
    QVERIFY2(!prova::libreriaCaricata(QStringLiteral("libpq.so")), "libpq caricata prima di ogni uso");
    const auto c = Collegamento::leggi(QStringLiteral("host=/tmp/sock port=5433 dbname=officina user=stima"));
    QVERIFY2(c, qPrintable(c.errore()));
    QCOMPARE(c->nome, QStringLiteral("officina@/tmp/sock"));
    QVERIFY(prova::libreriaCaricata(QStringLiteral("libpq.so.5")));
    // The parser's refusal comes through the loaded library too, with libpq's reason.
    const auto rotta = Collegamento::leggi(QStringLiteral("host='senza fine"));
    QVERIFY(!rotta);
    QVERIFY2(rotta.errore().contains(QStringLiteral("non è valida (")), qPrintable(rotta.errore()));
    QVERIFY2(!rotta.errore().contains(QStringLiteral("memoria insufficiente")), qPrintable(rotta.errore()));

    const auto una = ClientePg::carica();
    const auto due = ClientePg::carica();
    QVERIFY2(una, qPrintable(una.errore()));
    QCOMPARE(*una, *due); // loaded once for the process
}

void TestClientePg::librerieInutilizzabili_data() {
    QTest::addColumn<QString>("libreria");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("assente") << QStringLiteral("libpq-assente.so.5")
                             << QStringLiteral(
                                    "la libreria del client PostgreSQL (libpq-assente.so.5, pacchetto "
                                    "libpq5) non si può caricare: ");
    // A library of the system that is not libpq: the first function it lacks is named.
    QTest::newRow("un'altra libreria")
        << QStringLiteral("libsqlite3.so.0")
        << QStringLiteral("la libreria del client PostgreSQL (libsqlite3.so.0) non ha "
                          "la funzione PQconninfoParse: il pacchetto libpq5 installato "
                          "è troppo vecchio");
}

void TestClientePg::librerieInutilizzabili() {
    QFETCH(QString, libreria);
    QFETCH(QString, atteso);
    const auto f = ClientePg::caricaDa(libreria);
    QVERIFY(!f);
    QVERIFY2(f.errore().startsWith(atteso), qPrintable(f.errore()));
}

QTEST_GUILESS_MAIN(TestClientePg)
#include "test_clientepg.moc"

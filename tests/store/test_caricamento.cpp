// Filling a new file in one go: rows come back as added, in order, NULL apart from 0; nothing
// reaches the file before the commit; a repeated code is refused, never overwrites.

#include "store/archivio.h"
#include "store/caricamento.h"

#include <QTemporaryDir>
#include <QTest>

using namespace offertix;

class TestCaricamento : public QObject {
    Q_OBJECT

private slots:
    void righeComeAggiunte();
    void senzaConcludereNienteResta();
    void codiceRipetutoRifiutato();
    void rigaDellaMisuraSbagliata();
};

namespace {

std::unique_ptr<Archivio> apri(const QString& percorso) {
    auto a = Archivio::apri(percorso);
    if (!a)
        qFatal("%s", qPrintable(a.errore()));
    return std::move(a).valore();
}

std::unique_ptr<Caricamento> carica(const QString& percorso) {
    apri(percorso); // makes the file with its tables
    auto c = Caricamento::apri(percorso);
    if (!c)
        qFatal("%s", qPrintable(c.errore()));
    return std::move(c).valore();
}

} // namespace

void TestCaricamento::righeComeAggiunte() {
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("nuovo.sqlite"));
    {
        auto c = carica(percorso);
        QVERIFY(c->aggiungiModello({7, QStringLiteral("Scatola")}).ok());
        QVERIFY(c->aggiungiModello({2, QString()}).ok());
        RigaParametri p;
        p.codice = 3;
        p.p[0] = 0.1 + 0.2;
        p.p[20] = 0.0;
        QVERIFY(c->aggiungiParametri(p).ok());
        std::vector<std::optional<double>> valori(size_t(Archivio::colonne(Foglio::Lavorazioni).size()));
        valori[0] = 1.0 / 3;
        valori[34] = -0.0;
        QVERIFY(c->aggiungiRiga(Foglio::Lavorazioni, 7, valori).ok());
        valori[1] = 5.5;
        QVERIFY(c->aggiungiRiga(Foglio::Lavorazioni, 2, valori).ok());
        QVERIFY(c->concludi().ok());
    }
    auto a = apri(percorso);
    const auto modelli = a->modelli();
    QVERIFY(modelli.ok());
    QCOMPARE(modelli->size(), 2);
    QCOMPARE(modelli->at(0).codice, 7); // table order is the order added
    QCOMPARE(modelli->at(0).descr, QStringLiteral("Scatola"));
    QCOMPARE(modelli->at(1).codice, 2);
    const auto p = a->leggiParametri();
    QVERIFY(p.ok() && p->has_value());
    QCOMPARE((*p)->codice, 3);
    QCOMPARE((*p)->p[0], std::optional<double>(0.1 + 0.2));
    QCOMPARE((*p)->p[1], std::optional<double>());
    QCOMPARE((*p)->p[20], std::optional<double>(0.0));
    const auto riga = a->caricaRiga(Foglio::Lavorazioni, 7);
    QVERIFY(riga.ok() && riga->has_value());
    QCOMPARE((*riga)->value(QStringLiteral("v1")), std::optional<double>(1.0 / 3));
    QCOMPARE((*riga)->value(QStringLiteral("v2")), std::optional<double>());
    QCOMPARE((*riga)->value(QStringLiteral("v35")), std::optional<double>(0.0));
    const auto seconda = a->caricaRiga(Foglio::Lavorazioni, 2);
    QVERIFY(seconda.ok() && seconda->has_value());
    QCOMPARE((*seconda)->value(QStringLiteral("v2")), std::optional<double>(5.5));
}

void TestCaricamento::senzaConcludereNienteResta() {
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("nuovo.sqlite"));
    {
        auto c = carica(percorso);
        QVERIFY(c->aggiungiModello({1, QStringLiteral("Perso")}).ok());
    }
    auto a = apri(percorso);
    const auto modelli = a->modelli();
    QVERIFY(modelli.ok());
    QVERIFY(modelli->isEmpty());
}

void TestCaricamento::codiceRipetutoRifiutato() {
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("nuovo.sqlite"));
    {
        auto c = carica(percorso);
        QVERIFY(c->aggiungiModello({1, QStringLiteral("Primo")}).ok());
        QVERIFY(!c->aggiungiModello({1, QStringLiteral("Secondo")}).ok());
        const std::vector<std::optional<double>> valori(size_t(Archivio::colonne(Foglio::Costi).size()), 1.0);
        QVERIFY(c->aggiungiRiga(Foglio::Costi, 4, valori).ok());
        QVERIFY(!c->aggiungiRiga(Foglio::Costi, 4, valori).ok());
        QVERIFY(c->concludi().ok());
    }
    auto a = apri(percorso);
    const auto trovato = a->trovaPerCodice(1);
    QVERIFY(trovato.ok() && trovato->has_value());
    QCOMPARE((*trovato)->descr, QStringLiteral("Primo")); // never overwritten
}

void TestCaricamento::rigaDellaMisuraSbagliata() {
    QTemporaryDir cartella;
    auto c = carica(cartella.filePath(QStringLiteral("nuovo.sqlite")));
    const std::vector<std::optional<double>> corta(3, 1.0);
    const auto e = c->aggiungiRiga(Foglio::Totali, 1, corta);
    QVERIFY(!e.ok());
    QVERIFY2(e.errore().contains(QStringLiteral("Totali")), qPrintable(e.errore()));
}

QTEST_GUILESS_MAIN(TestCaricamento)
#include "test_caricamento.moc"

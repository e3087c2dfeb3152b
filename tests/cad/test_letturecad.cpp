// The two CAD readings over a fake CAD application: the attach message, the silent 0 of any
// later failure, a face that fails adding nothing, the units, the hourglass from the first
// query to the return, and every object obtained let go of.

#include "cad/letturecad.h"
#include "tests/support/fintaautomazione.h"
#include "tests/support/fintimessaggi.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

using namespace offertix;

using Passo = FintaAutomazione::Passo;
using Aree = std::vector<std::optional<double>>;

Q_DECLARE_METATYPE(Aree)
Q_DECLARE_METATYPE(QSet<Passo>)
Q_DECLARE_METATYPE(QSet<int>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The fake, also noting at each query whether the hourglass is showing.
class Osservata : public FintaAutomazione {
public:
    QStringList puntatori; // "clessidra" or "normale", one per query

    std::optional<cad::Oggetto> collega() override {
        nota();
        return FintaAutomazione::collega();
    }
    std::optional<cad::Oggetto> documentoAttivo(cad::Oggetto a) override {
        nota();
        return FintaAutomazione::documentoAttivo(a);
    }
    std::optional<cad::Oggetto> modelli(cad::Oggetto d, qint16 i) override {
        nota();
        return FintaAutomazione::modelli(d, i);
    }
    std::optional<cad::Oggetto> corpo(cad::Oggetto m) override {
        nota();
        return FintaAutomazione::corpo(m);
    }
    std::optional<double> volume(cad::Oggetto c) override {
        nota();
        return FintaAutomazione::volume(c);
    }
    std::optional<cad::Oggetto> facce(cad::Oggetto c, qint16 a) override {
        nota();
        return FintaAutomazione::facce(c, a);
    }
    std::optional<qint32> conta(cad::Oggetto f) override {
        nota();
        return FintaAutomazione::conta(f);
    }
    std::optional<cad::Oggetto> faccia(cad::Oggetto f, qint32 i) override {
        nota();
        return FintaAutomazione::faccia(f, i);
    }
    std::optional<double> area(cad::Oggetto f) override {
        nota();
        return FintaAutomazione::area(f);
    }

private:
    void nota() {
        const QCursor* c = QGuiApplication::overrideCursor();
        puntatori << (c && c->shape() == Qt::WaitCursor ? QStringLiteral("clessidra")
                                                        : QStringLiteral("normale"));
    }
};

int profonditaPuntatore() {
    int n = 0;
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
        ++n;
    }
    return n;
}

QString testo(double v) {
    return QString::number(v, 'g', 17);
}

} // namespace

class TestLettureCad : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QCOMPARE(profonditaPuntatore(), 0); }

    void volume_data();
    void volume();
    void superficie_data();
    void superficie();
    void nessunaApplicazione();
    void ogniLetturaSiCollegaDaCapo();
    void passiDellaCatena();
    void clessidraDallaPrimaDomanda();
};

void TestLettureCad::volume_data() {
    QTest::addColumn<std::optional<double>>("m3");
    QTest::addColumn<QSet<Passo>>("guasti");
    QTest::addColumn<double>("atteso");
    QTest::newRow("0.0125 m3") << std::optional(0.0125) << QSet<Passo>{} << 12.5;
    QTest::newRow("0.002 m3") << std::optional(0.002) << QSet<Passo>{} << 2.0;
    QTest::newRow("zero") << std::optional(0.0) << QSet<Passo>{} << 0.0;
    QTest::newRow("nessun documento") << std::optional(0.002) << QSet<Passo>{Passo::Documento} << 0.0;
    QTest::newRow("nessun modello") << std::optional(0.002) << QSet<Passo>{Passo::Modelli} << 0.0;
    QTest::newRow("nessun corpo") << std::optional(0.002) << QSet<Passo>{Passo::Corpo} << 0.0;
    QTest::newRow("volume guasto") << std::optional(0.002) << QSet<Passo>{Passo::Volume} << 0.0;
    // The faces play no part in a volume.
    QTest::newRow("facce guaste") << std::optional(0.002) << QSet<Passo>{Passo::Facce, Passo::Conta} << 2.0;
}

void TestLettureCad::volume() {
    QFETCH(std::optional<double>, m3);
    QFETCH(QSet<Passo>, guasti);
    QFETCH(double, atteso);
    Osservata cad;
    cad.volumeM3 = m3;
    cad.areeM2 = {0.01};
    cad.passiGuasti = guasti;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);

    const double letto = LeggiVolume(cad, messaggi);

    QVERIFY2(letto == atteso, qPrintable(testo(letto)));
    QVERIFY(cad.vivi.isEmpty());
    QCOMPARE(cad.rilasciDoppi, 0);
    QVERIFY(!cad.chiamate.contains(QStringLiteral("facce(1)")));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestLettureCad::superficie_data() {
    QTest::addColumn<Aree>("m2");
    QTest::addColumn<QSet<int>>("facceGuaste");
    QTest::addColumn<QSet<Passo>>("guasti");
    QTest::addColumn<double>("atteso");
    const Aree tre{0.01, 0.02, 0.03};
    // S = 6 dm2; (S x 60) / 100 is exactly 3.6 where S x 0.6 would not be.
    QTest::newRow("tre facce") << tre << QSet<int>{} << QSet<Passo>{} << 3.6;
    QTest::newRow("seconda faccia guasta") << tre << QSet<int>{2} << QSet<Passo>{} << 2.4;
    QTest::newRow("seconda area guasta")
        << Aree{0.01, std::nullopt, 0.03} << QSet<int>{} << QSet<Passo>{} << 2.4;
    QTest::newRow("tutte guaste") << tre << QSet<int>{1, 2, 3} << QSet<Passo>{} << 0.0;
    QTest::newRow("Count 0") << Aree{} << QSet<int>{} << QSet<Passo>{} << 0.0;
    QTest::newRow("due facce") << Aree{0.01, 0.02} << QSet<int>{} << QSet<Passo>{} << 1.8;
    QTest::newRow("nessun documento") << tre << QSet<int>{} << QSet<Passo>{Passo::Documento} << 0.0;
    QTest::newRow("nessun modello") << tre << QSet<int>{} << QSet<Passo>{Passo::Modelli} << 0.0;
    QTest::newRow("nessun corpo") << tre << QSet<int>{} << QSet<Passo>{Passo::Corpo} << 0.0;
    QTest::newRow("facce guaste") << tre << QSet<int>{} << QSet<Passo>{Passo::Facce} << 0.0;
    QTest::newRow("Count guasto") << tre << QSet<int>{} << QSet<Passo>{Passo::Conta} << 0.0;
    // The volume plays no part in a surface.
    QTest::newRow("volume guasto") << tre << QSet<int>{} << QSet<Passo>{Passo::Volume} << 3.6;
}

void TestLettureCad::superficie() {
    QFETCH(Aree, m2);
    QFETCH(QSet<int>, facceGuaste);
    QFETCH(QSet<Passo>, guasti);
    QFETCH(double, atteso);
    Osservata cad;
    cad.areeM2 = m2;
    cad.facceGuaste = facceGuaste;
    cad.passiGuasti = guasti;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);

    const double letto = LeggiSuperficie(cad, messaggi);

    QVERIFY2(letto == atteso, qPrintable(testo(letto)));
    QVERIFY(cad.vivi.isEmpty());
    QCOMPARE(cad.rilasciDoppi, 0);
    QVERIFY(!cad.chiamate.contains(QStringLiteral("volume")));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestLettureCad::nessunaApplicazione() {
    Osservata cad;
    cad.volumeM3 = 0.002;
    cad.areeM2 = {0.01};
    cad.passiGuasti = {Passo::Collega};
    FintiMessaggi messaggi;

    // A button that reads a volume and a surface: the message once per reading.
    QCOMPARE(LeggiVolume(cad, messaggi), 0.0);
    QCOMPARE(messaggi.prendi(), QStringList{QStringLiteral("FreeCAD deve essere attivo !")});
    QCOMPARE(LeggiSuperficie(cad, messaggi), 0.0);
    QCOMPARE(messaggi.prendi(), QStringList{QStringLiteral("FreeCAD deve essere attivo !")});

    cad.nome = QStringLiteral("Solid Edge");
    QCOMPARE(LeggiVolume(cad, messaggi), 0.0);
    QCOMPARE(messaggi.prendi(), QStringList{QStringLiteral("Solid Edge deve essere attivo !")});

    // Nothing went past the attach, and the pointer was never touched.
    QCOMPARE(cad.chiamate, QStringList(3, QStringLiteral("collega")));
    QCOMPARE(cad.puntatori, QStringList(3, QStringLiteral("normale")));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestLettureCad::ogniLetturaSiCollegaDaCapo() {
    Osservata cad;
    cad.serviCorpo(0.002, {0.01, 0.02, 0.03});
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    QCOMPARE(LeggiVolume(cad, messaggi), 2.0);

    // The estimator makes another document active between two presses.
    cad.serviCorpo(0.0125, {0.05});
    QCOMPARE(LeggiVolume(cad, messaggi), 12.5);
    QCOMPARE(LeggiSuperficie(cad, messaggi), 3.0);
    QCOMPARE(cad.chiamate.count(QStringLiteral("collega")), 3);
    QVERIFY(cad.vivi.isEmpty());
}

void TestLettureCad::passiDellaCatena() {
    Osservata cad;
    cad.serviCorpo(0.002, {0.01, 0.02, 0.03});
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);

    LeggiVolume(cad, messaggi);
    // Application, document, model and body: four objects, each let go of once.
    QCOMPARE(cad.chiamate, (QStringList{"collega", "documentoAttivo", "modelli(1)", "corpo", "volume",
                                        "rilascia", "rilascia", "rilascia", "rilascia"}));

    cad.chiamate.clear();
    LeggiSuperficie(cad, messaggi);
    QCOMPARE(cad.chiamate,
             (QStringList{"collega",  "documentoAttivo", "modelli(1)", "corpo",    "facce(1)",
                          "conta",    "faccia(1)",       "area",       "rilascia", "faccia(2)",
                          "area",     "rilascia",        "faccia(3)",  "area",     "rilascia",
                          "rilascia", "rilascia",        "rilascia",   "rilascia", "rilascia"}));
    QVERIFY(cad.vivi.isEmpty());
    QCOMPARE(cad.rilasciDoppi, 0);
}

void TestLettureCad::clessidraDallaPrimaDomanda() {
    Osservata cad;
    cad.serviCorpo(0.002, {0.01, 0.02});
    cad.facceGuaste = {1};
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);

    LeggiVolume(cad, messaggi);
    QCOMPARE(cad.puntatori, (QStringList{"normale", "clessidra", "clessidra", "clessidra", "clessidra"}));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    cad.puntatori.clear();
    cad.passiGuasti = {Passo::Corpo};
    LeggiSuperficie(cad, messaggi);
    QCOMPARE(cad.puntatori, (QStringList{"normale", "clessidra", "clessidra", "clessidra"}));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(TestLettureCad)
#include "test_letturecad.moc"

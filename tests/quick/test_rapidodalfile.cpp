// The quick quote from a real part file: a box written by Open CASCADE, read and split by
// offertix-parte, priced through the sheets' calculations, gives the same rows as the box's
// exact measures typed in; a cylinder opening across its axis, and a damaged file gives its
// reason.

#include "cad/misuratoreparte.h"
#include "core/parametri.h"
#include "quick/calcolorapido.h"
#include "tests/cad/partirapide.h"

#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <numbers>

using namespace offertix;

namespace {

// The exact measures of a 100 x 200 x 50 mm box along Z, parted at 25.
cad::MisureRapide scatolaEsatta() {
    cad::MisureRapide m;
    m.solidi = 1;
    m.solido = 1;
    m.apertura = cad::Asse::Z;
    m.pianoMm = 25;
    m.pianoAutomatico = true;
    m.matrice = {25, 500000, 100 * 200 + 2 * (100 + 200) * 25, {100, 200}};
    m.punzone = m.matrice;
    return m;
}

void vicini(const Riga& letta, const Riga& attesa, const char* foglio) {
    QCOMPARE(letta.keys(), attesa.keys());
    for (auto it = attesa.cbegin(); it != attesa.cend(); ++it) {
        const auto v = letta.value(it.key());
        QVERIFY2(v.has_value() == it->has_value(), qPrintable(QStringLiteral("%1.%2").arg(foglio, it.key())));
        if (v)
            QVERIFY2(std::abs(*v - **it) <= 1e-9 * std::max(1.0, std::abs(**it)),
                     qPrintable(QStringLiteral("%1.%2: %3 invece di %4").arg(foglio, it.key()).arg(*v).arg(**it)));
    }
}

} // namespace

class TestRapidoDalFile : public QObject {
    Q_OBJECT

private slots:
    void scatola();
    void cilindroLungoX();
    void fileGuasto();

private:
    QTemporaryDir m_cartella;
    cad::MisuratoreParte m_misuratore{QStringLiteral(OFFERTIX_PARTE)};
    const RegoleRapido m_regole{40, 30, 60, 40, 20};
};

void TestRapidoDalFile::scatola() {
    const QString file = m_cartella.filePath(QStringLiteral("scatola.step"));
    QVERIFY(prova::scriviStampata(prova::Stampata::Scatola, prova::Unita::Mm, QFile::encodeName(file).toStdString()));
    const auto letta = m_misuratore.misura(file, {});
    QVERIFY2(letta.ok(), qPrintable(letta.errore()));
    Rapido::Preventivo dalFile, esatto;
    QVERIFY(!Rapido::calcola(*letta, m_regole, Parametri::predefiniti(), dalFile));
    QVERIFY(!Rapido::calcola(scatolaEsatta(), m_regole, Parametri::predefiniti(), esatto));
    for (const auto& b : {dalFile.bloccoMatrice, dalFile.bloccoPunzone})
        for (int i = 0; i < 3; ++i)
            QCOMPARE(std::round(b[size_t(i)] * 1e6) / 1e6, (std::array<double, 3>{180, 280, 55})[size_t(i)]);
    vicini(dalFile.rigaLavorazioni, esatto.rigaLavorazioni, "Lavorazioni");
    vicini(dalFile.rigaMateriali, esatto.rigaMateriali, "Materiali");
    vicini(dalFile.rigaCosti, esatto.rigaCosti, "Costi");
    vicini(dalFile.rigaTotali, esatto.rigaTotali, "Totali");
    QVERIFY(esatto.rigaTotali.value(QStringLiteral("v11")).value_or(0) > 0);
}

// Radius 20, axis along Z from 0 to 100, opened along X: parted through the axis, each side a
// half cylinder 20 high, with a footprint of 40 (Y) x 100 (Z) mm.
void TestRapidoDalFile::cilindroLungoX() {
    const QString file = m_cartella.filePath(QStringLiteral("cilindro.brep"));
    QVERIFY(prova::scriviStampata(prova::Stampata::Cilindro, prova::Unita::Mm, QFile::encodeName(file).toStdString()));
    const auto letta = m_misuratore.misura(file, cad::SceltaRapida{cad::Asse::X, std::nullopt, 0});
    QVERIFY2(letta.ok(), qPrintable(letta.errore()));
    Rapido::Preventivo p;
    QVERIFY(!Rapido::calcola(*letta, m_regole, Parametri::predefiniti(), p));
    for (const auto& b : {p.bloccoMatrice, p.bloccoPunzone}) {
        QVERIFY(std::abs(b[0] - 120) < 1e-6);
        QVERIFY(std::abs(b[1] - 180) < 1e-6);
        QVERIFY(std::abs(b[2] - 50) < 1e-6);
    }
    // Each half: the block 120 x 180 x 50 mm less half the cylinder, in dm3.
    const double mezzo = std::numbers::pi * 20 * 20 * 100 / 2;
    const double lavorato = (120.0 * 180 * 50 - mezzo) / 1e6;
    for (const char* v : {"v5", "v21"})
        QVERIFY2(std::abs(p.rigaLavorazioni.value(QLatin1String(v)).value_or(0) - lavorato) < 1e-9,
                 qPrintable(QStringLiteral("%1 = %2").arg(QLatin1String(v)).arg(*p.rigaLavorazioni.value(QLatin1String(v)))));
}

void TestRapidoDalFile::fileGuasto() {
    const QString file = m_cartella.filePath(QStringLiteral("vuoto.step"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("non è un file STEP\n");
    f.close();
    const auto letta = m_misuratore.misura(file, {});
    QVERIFY(!letta.ok());
    QVERIFY(!letta.errore().isEmpty());
}

QTEST_GUILESS_MAIN(TestRapidoDalFile)
#include "test_rapidodalfile.moc"

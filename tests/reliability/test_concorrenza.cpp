// Two programs on one file: both save models, sheet rows and the parameter row at the same
// time, more than a thousand writes each. None fails (a writer waits for the other), none is
// lost, every code has one row, Parametri has one row, and what stays of a shared row is the
// last write one of the two made to it. Also when both start on a folder with no file yet.

#include "store/archivio.h"
#include "tests/reliability/verifiche.h"

#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <memory>

using namespace offertix;

namespace {

constexpr int Giri = 300; // four writes each
constexpr int Condivisi = 50;

const QStringList Fogli = {QStringLiteral("Costi"), QStringLiteral("Lavorazioni"),
                           QStringLiteral("Materiali"), QStringLiteral("Totali")};

// What one program says it committed.
struct Resoconto {
    int confermate = 0;
    QList<qint64> istanti; // of every commit, in order
    QStringList errori;
    QMap<qint64, qint64> propri;  // own model code -> value
    QMap<QString, qint64> ultime; // shared key ("Modello/3", "Costi/7", "Parametri") -> last value
};

Resoconto leggiResoconto(const QByteArray& uscita) {
    Resoconto r;
    for (const QByteArray& riga : uscita.split('\n')) {
        if (riga.startsWith("E "))
            r.errori << QString::fromUtf8(riga);
        if (!riga.startsWith("C "))
            continue;
        ++r.confermate;
        QList<QByteArray> p = riga.mid(2).split(' ');
        if (!p.isEmpty() && p.last().startsWith('@'))
            r.istanti << p.takeLast().mid(1).toLongLong();
        switch (p.value(0).at(0)) {
        case 'M':
            r.propri.insert(p.value(1).toLongLong(), p.value(2).toLongLong());
            break;
        case 'R':
            r.ultime.insert(Fogli.value(p.value(1).toInt()) + QLatin1Char('/') +
                                QString::fromLatin1(p.value(2)),
                            p.value(3).toLongLong());
            break;
        case 'N':
            r.ultime.insert(QStringLiteral("Modello/") + QString::fromLatin1(p.value(1)),
                            p.value(2).toLongLong());
            break;
        case 'P':
            r.ultime.insert(QStringLiteral("Parametri"), p.value(1).toLongLong());
            break;
        }
    }
    return r;
}

// The value a row holds, when every value column holds the same one.
std::optional<qint64> valoreUniforme(const QVariantList& riga, int primo) {
    if (riga.size() <= primo || riga[primo].isNull())
        return std::nullopt;
    for (int i = primo; i < riga.size(); ++i)
        if (riga[i].isNull() || riga[i].toDouble() != riga[primo].toDouble())
            return std::nullopt;
    return qint64(riga[primo].toDouble());
}

} // namespace

class TestConcorrenza : public QObject {
    Q_OBJECT

private slots:
    void dueProgrammi_data();
    void dueProgrammi();
};

void TestConcorrenza::dueProgrammi_data() {
    QTest::addColumn<bool>("fileNuovo");
    QTest::newRow("file esistente") << false;
    QTest::newRow("file nuovo, creato da entrambi") << true;
}

void TestConcorrenza::dueProgrammi() {
    QFETCH(bool, fileNuovo);
    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
    if (!fileNuovo)
        QVERIFY(Archivio::apri(percorso).ok());

    std::array<std::unique_ptr<QProcess>, 2> programmi;
    for (int i = 0; i < 2; ++i) {
        programmi[i] = std::make_unique<QProcess>();
        programmi[i]->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        programmi[i]->start(
            QStringLiteral(OFFERTIX_SCRITTORE),
            {QStringLiteral("concorrente"), percorso, QString::number(i + 1), QString::number(Giri)});
    }
    std::array<QByteArray, 2> uscite;
    // Both open the file before either writes, then go at once.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(programmi[i]->waitForStarted());
        while (!uscite[i].contains("pronto\n") && programmi[i]->state() == QProcess::Running) {
            programmi[i]->waitForReadyRead(1000);
            uscite[i] += programmi[i]->readAllStandardOutput();
        }
        QVERIFY2(uscite[i].contains("pronto\n"), uscite[i].constData());
    }
    // Written through at once: QProcess would otherwise hold the second line until it is
    // waited on, after the first program has finished.
    for (auto& p : programmi) {
        p->write("via\n");
        QVERIFY(p->waitForBytesWritten());
    }
    for (int i = 0; i < 2; ++i) {
        QVERIFY(programmi[i]->waitForFinished(240000));
        uscite[i] += programmi[i]->readAllStandardOutput();
    }

    std::array<Resoconto, 2> resoconti;
    for (int i = 0; i < 2; ++i) {
        resoconti[i] = leggiResoconto(uscite[i]);
        QVERIFY2(resoconti[i].errori.isEmpty(),
                 qPrintable(resoconti[i].errori.mid(0, 5).join(QLatin1Char('\n'))));
        QCOMPARE(programmi[i]->exitStatus(), QProcess::NormalExit);
        QCOMPARE(programmi[i]->exitCode(), 0);
        QCOMPARE(resoconti[i].confermate, Giri * 4);
    }

    QCOMPARE(Verifiche::integrita(percorso, true), QStringLiteral("ok"));
    int perse = 0, doppie = 0, estranee = 0;
    QStringList dettagli;
    // One row per code in every table; what stays is one program's last write.
    QMap<QString, qint64> letto;
    for (const QString& tabella : Fogli + QStringList{QStringLiteral("Modello")}) {
        QSet<qint64> codici;
        for (const QVariantList& r : Verifiche::righe(percorso, tabella, true)) {
            const qint64 codice = r.value(0).toLongLong();
            if (codici.contains(codice)) {
                ++doppie;
                dettagli << QStringLiteral("%1/%2 doppia").arg(tabella).arg(codice);
            }
            codici.insert(codice);
            bool ok = true;
            const std::optional<qint64> valore =
                tabella == QLatin1String("Modello")
                    ? std::optional<qint64>(r.value(1).toString().toLongLong(&ok))
                    : valoreUniforme(r, 1);
            if (!valore || !ok) {
                ++estranee;
                dettagli << QStringLiteral("%1/%2 mista").arg(tabella).arg(codice);
                continue;
            }
            letto.insert(tabella + QLatin1Char('/') + QString::number(codice), *valore);
        }
    }
    const QList<QVariantList> parametri = Verifiche::righe(percorso, QStringLiteral("Parametri"), true);
    QCOMPARE(parametri.size(), 1);
    const auto valoreParametri = valoreUniforme(parametri.first(), 1);
    QVERIFY(valoreParametri.has_value());
    letto.insert(QStringLiteral("Parametri"), *valoreParametri);
    // Parametri.codice records which program confirmed last, as the current model would.
    QCOMPARE(parametri.first().value(0).toLongLong(), *valoreParametri / 1000000);

    for (const Resoconto& r : resoconti)
        for (auto it = r.propri.cbegin(); it != r.propri.cend(); ++it) {
            const QString k = QStringLiteral("Modello/%1").arg(it.key());
            if (letto.value(k, -1) != it.value()) {
                ++perse;
                dettagli << QStringLiteral("%1 persa").arg(k);
            }
            letto.remove(k);
        }
    // How often the file passed from one program to the other, in the order of the commits.
    QList<std::pair<qint64, int>> ordine;
    for (int i = 0; i < 2; ++i)
        for (qint64 t : resoconti[i].istanti)
            ordine.append({t, i});
    std::sort(ordine.begin(), ordine.end());
    int passaggi = 0;
    for (qsizetype i = 1; i < ordine.size(); ++i)
        passaggi += ordine[i].second != ordine[i - 1].second ? 1 : 0;

    int delPrimo = 0, delSecondo = 0;
    QSet<QString> condivise;
    for (const Resoconto& r : resoconti)
        for (auto it = r.ultime.cbegin(); it != r.ultime.cend(); ++it)
            condivise.insert(it.key());
    for (const QString& k : condivise) {
        const qint64 v = letto.value(k, -1);
        if (v == resoconti[0].ultime.value(k, -2))
            ++delPrimo;
        else if (v == resoconti[1].ultime.value(k, -2))
            ++delSecondo;
        else {
            ++perse;
            dettagli << QStringLiteral("%1: %2, non l'ultima scrittura di uno dei due").arg(k).arg(v);
        }
        letto.remove(k);
    }
    // Nothing else is in the file.
    estranee += int(letto.size());
    for (auto it = letto.cbegin(); it != letto.cend(); ++it)
        dettagli << QStringLiteral("%1 inattesa").arg(it.key());

    Verifiche::cifre(
        QStringLiteral("due programmi"),
        QStringLiteral("%1: 2 programmi, %2 + %3 scritture confermate (modelli, righe dei fogli, "
                       "parametri), scritture fallite 0, %13 passaggi del file da un programma all'altro; %4 "
                       "modelli propri ritrovati su %5; %6 righe "
                       "condivise (%7 codici per tabella, una riga Parametri), %8 con l'ultima "
                       "scrittura del primo e %9 del secondo; perse %10, righe doppie %11, righe "
                       "miste o estranee %12")
            .arg(QString::fromLatin1(QTest::currentDataTag()))
            .arg(resoconti[0].confermate)
            .arg(resoconti[1].confermate)
            .arg(resoconti[0].propri.size() + resoconti[1].propri.size() - perse)
            .arg(2 * Giri)
            .arg(condivise.size())
            .arg(Condivisi)
            .arg(delPrimo)
            .arg(delSecondo)
            .arg(perse)
            .arg(doppie)
            .arg(estranee)
            .arg(passaggi));
    QVERIFY2(dettagli.isEmpty(), qPrintable(dettagli.mid(0, 10).join(QStringLiteral("; "))));
    QCOMPARE(perse, 0);
    QCOMPARE(doppie, 0);
    QCOMPARE(estranee, 0);
    QCOMPARE(condivise.size(), 5 * Condivisi + 1);
    // The two really wrote at the same time, not one after the other.
    QVERIFY(passaggi > 10);
    QCOMPARE(QFileInfo::exists(cartella.filePath(QStringLiteral("Offertix-nuovo.mdb"))), false);
}

QTEST_GUILESS_MAIN(TestConcorrenza)
#include "test_concorrenza.moc"

// A program killed in the middle of its writes (SIGKILL, at random moments, hundreds of times):
// afterwards the next start opens the file, SQLite finds it whole, and every row holds either
// its last committed values or, for the one write in flight, the new ones: never a mix, never a
// lost model. The same for a program killed during its very first start, while it creates the
// file.
//
// The writer (scrittore) stores rows whose values are all one generation number and prints
// "W <op>" before and "C <op>" after each commit, so the test knows what the file must hold.

#include "store/archivio.h"
#include "tests/reliability/verifiche.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <optional>

using namespace offertix;

namespace {

// The expected content: "Tabella/codice" to the generation its row holds.
using Stato = QMap<QString, qint64>;

struct Operazione {
    char tipo = 0; // G model with its four rows, L Lavorazioni row, T Totali (a confirm), N name,
                   // P parameters, D delete
    qint64 gen = 0;
    qint64 codice = 0;
};

const QStringList Fogli = {QStringLiteral("Costi"), QStringLiteral("Lavorazioni"),
                           QStringLiteral("Materiali"), QStringLiteral("Totali")};

QString chiave(const QString& tabella, qint64 codice) {
    return tabella + QLatin1Char('/') + QString::number(codice);
}

std::optional<Operazione> leggiOperazione(const QByteArray& testo) {
    QList<QByteArray> parti = testo.split(' ');
    if (!parti.isEmpty() && parti.last().startsWith('@'))
        parti.removeLast(); // the moment of the commit
    if (parti.size() < 2 || parti[0].size() != 1)
        return std::nullopt;
    Operazione op;
    op.tipo = parti[0][0];
    bool ok = false;
    op.gen = parti[1].toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (parti.size() > 2) {
        op.codice = parti[2].toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    return op;
}

void applica(Stato& s, const Operazione& op) {
    switch (op.tipo) {
    case 'G':
        s[chiave(QStringLiteral("Modello"), op.gen)] = op.gen;
        for (const QString& f : Fogli)
            s[chiave(f, op.gen)] = op.gen;
        // Every store of Totali keeps one more revision: here the value counts them.
        s[chiave(QStringLiteral("Revisioni"), op.gen)] += 1;
        break;
    case 'T':
        s[chiave(QStringLiteral("Totali"), op.codice)] = op.gen;
        s[chiave(QStringLiteral("Revisioni"), op.codice)] += 1;
        break;
    case 'L':
        s[chiave(QStringLiteral("Lavorazioni"), op.codice)] = op.gen;
        break;
    case 'N':
        s[chiave(QStringLiteral("Modello"), op.codice)] = op.gen;
        break;
    case 'P':
        s[chiave(QStringLiteral("Parametri"), 0)] = op.gen;
        break;
    case 'D':
        s.remove(chiave(QStringLiteral("Modello"), op.codice));
        s.remove(chiave(QStringLiteral("Revisioni"), op.codice));
        for (const QString& f : Fogli)
            s.remove(chiave(f, op.codice));
        break;
    }
}

// What the file holds, in the same form. A row whose values are not all one generation, a
// second row for a code, or a second parameter row is damage, listed in danni.
Stato leggiFile(const QString& percorso, QStringList& danni) {
    Stato letto;
    auto metti = [&](const QString& k, qint64 gen) {
        if (letto.contains(k))
            danni << QStringLiteral("%1: due righe").arg(k);
        letto.insert(k, gen);
    };
    for (const QVariantList& r : Verifiche::righe(percorso, QStringLiteral("Modello"))) {
        bool ok = false;
        const qint64 gen = r.value(1).toString().toLongLong(&ok);
        const QString k = chiave(QStringLiteral("Modello"), r.value(0).toLongLong());
        if (!ok)
            danni << QStringLiteral("%1: descrizione \"%2\"").arg(k, r.value(1).toString());
        metti(k, gen);
    }
    for (const QString& tabella : Fogli + QStringList{QStringLiteral("Parametri")}) {
        const bool parametri = tabella == QLatin1String("Parametri");
        for (const QVariantList& r : Verifiche::righe(percorso, tabella)) {
            // Every column, codice of Parametri included, holds the same generation.
            const QString k = chiave(tabella, parametri ? 0 : r.value(0).toLongLong());
            const int primo = parametri ? 0 : 1;
            const QVariant campione = r.value(primo);
            bool uniforme = !campione.isNull();
            for (int i = primo; i < r.size() && uniforme; ++i)
                uniforme = !r[i].isNull() && r[i].toDouble() == campione.toDouble();
            if (!uniforme)
                danni << QStringLiteral("%1: valori misti").arg(k);
            metti(k, qint64(campione.toDouble()));
        }
    }
    return letto;
}

// The revisions against Totali: every store of Totali keeps the model's next revision in the
// same transaction, so each code's revisions are numbered 1 to N without a gap, N is the number
// of committed stores (put into letto as "Revisioni/<codice>" for the comparison with what was
// committed), the last one holds Totali's generation, none was made by the migration at the next
// start, and every frozen copy belongs to a revision and holds one generation. Anything else is
// listed in danni; the number of revisions checked comes back.
int controllaRevisioni(const QString& percorso, Stato& letto, QStringList& danni) {
    QMap<qint64, QMap<int, qint64>> revisioni; // code -> number -> generation
    const auto uniforme = [](const QVariantList& r, int da, int a, qint64& gen) {
        if (r.size() < a || r.value(da).isNull())
            return false;
        gen = qint64(r.value(da).toDouble());
        for (int i = da; i < a; ++i)
            if (r[i].isNull() || r[i].toDouble() != double(gen))
                return false;
        return true;
    };
    int quante = 0;
    for (const QVariantList& r : Verifiche::righe(percorso, QStringLiteral("Revisioni"))) {
        // codice, revisione, data, utente, v1 .. v11, migrazione
        const qint64 codice = r.value(0).toLongLong();
        const int numero = r.value(1).toInt();
        qint64 gen = 0;
        if (!uniforme(r, 4, 15, gen))
            danni << QStringLiteral("Revisioni/%1/%2: importi misti").arg(codice).arg(numero);
        if (r.value(15).toInt() != 0)
            danni << QStringLiteral("Revisioni/%1/%2 fatta dalla migrazione").arg(codice).arg(numero);
        if (revisioni[codice].contains(numero))
            danni << QStringLiteral("Revisioni/%1/%2: due righe").arg(codice).arg(numero);
        revisioni[codice].insert(numero, gen);
        ++quante;
    }
    for (auto it = revisioni.cbegin(); it != revisioni.cend(); ++it) {
        const QString totali = chiave(QStringLiteral("Totali"), it.key());
        if (it->lastKey() != it->size() || it->firstKey() != 1)
            danni << QStringLiteral("Revisioni/%1: numeri da %2 a %3 per %4 revisioni")
                         .arg(it.key())
                         .arg(it->firstKey())
                         .arg(it->lastKey())
                         .arg(it->size());
        if (!letto.contains(totali))
            danni << QStringLiteral("Revisioni/%1 senza Totali").arg(it.key());
        else if (it->last() != letto.value(totali))
            danni << QStringLiteral("%1: gen %2, l'ultima revisione %3")
                         .arg(totali)
                         .arg(letto.value(totali))
                         .arg(it->last());
        letto.insert(chiave(QStringLiteral("Revisioni"), it.key()), it->size());
    }
    for (const QString& copia :
         {QStringLiteral("RevLavorazioni"), QStringLiteral("RevMateriali"), QStringLiteral("RevCosti")}) {
        QSet<QString> viste;
        for (const QVariantList& r : Verifiche::righe(percorso, copia)) {
            const qint64 codice = r.value(0).toLongLong();
            const int numero = r.value(1).toInt();
            const QString k = QStringLiteral("%1/%2/%3").arg(copia).arg(codice).arg(numero);
            qint64 gen = 0;
            if (!uniforme(r, 2, int(r.size()), gen))
                danni << k + QStringLiteral(": valori misti");
            if (viste.contains(k))
                danni << k + QStringLiteral(": due righe");
            viste.insert(k);
            if (!revisioni.value(codice).contains(numero))
                danni << k + QStringLiteral(" senza la sua revisione");
        }
    }
    return quante;
}

// How the file differs from what was committed: keys lost, keys with other values.
void confronta(const Stato& atteso, const Stato& letto, int& perse, int& diverse, QStringList& dettagli) {
    for (auto it = atteso.cbegin(); it != atteso.cend(); ++it) {
        if (!letto.contains(it.key())) {
            ++perse;
            dettagli << QStringLiteral("%1 persa (gen %2)").arg(it.key()).arg(it.value());
        } else if (letto.value(it.key()) != it.value()) {
            ++diverse;
            dettagli << QStringLiteral("%1: gen %2 invece di %3")
                            .arg(it.key())
                            .arg(letto.value(it.key()))
                            .arg(it.value());
        }
    }
    for (auto it = letto.cbegin(); it != letto.cend(); ++it)
        if (!atteso.contains(it.key())) {
            ++diverse;
            dettagli << QStringLiteral("%1 in più (gen %2)").arg(it.key()).arg(it.value());
        }
}

quint32 seme() {
    bool ok = false;
    const quint32 dato = qEnvironmentVariable("OFFERTIX_SEME").toUInt(&ok);
    return ok ? dato : QRandomGenerator::global()->generate();
}

void uccidi(QProcess& p) {
    ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished(30000);
}

} // namespace

class TestInterruzioni : public QObject {
    Q_OBJECT

private slots:
    void uccisoDuranteLeScritture();
    void uccisoAlPrimoAvvio();
};

void TestInterruzioni::uccisoDuranteLeScritture() {
    const int esecuzioni = qEnvironmentVariableIntValue("OFFERTIX_UCCISIONI") > 0
                               ? qEnvironmentVariableIntValue("OFFERTIX_UCCISIONI")
                               : 250;
    const quint32 s = seme();
    QRandomGenerator caso(s);
    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));

    Stato atteso;
    qint64 prossima = 1;
    int uccisioni = 0, inScrittura = 0, prima = 0, giornali = 0, confermate = 0, inVoloScritte = 0;
    int perse = 0, danneggiate = 0, revisioniControllate = 0;
    for (int esecuzione = 0; esecuzione < esecuzioni; ++esecuzione) {
        QProcess p;
        p.setProgram(QStringLiteral(OFFERTIX_SCRITTORE));
        p.setArguments({QStringLiteral("interrotto"), percorso, QString::number(prossima)});
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start();
        QVERIFY(p.waitForStarted());

        // One kill in eight at any moment from the start (opening, recovering a crash, the
        // first writes); the others once a random number of writes has begun, a little later.
        QByteArray uscita;
        if (caso.bounded(8) == 0) {
            QThread::usleep(caso.bounded(30000));
        } else {
            const int scritture = 1 + int(caso.bounded(40));
            while (uscita.count("W ") < scritture && p.state() == QProcess::Running) {
                p.waitForReadyRead(100);
                uscita += p.readAllStandardOutput();
            }
            QThread::usleep(caso.bounded(1500));
        }
        QVERIFY2(p.state() == QProcess::Running, uscita.right(500).constData());
        uccidi(p);
        ++uccisioni;
        uscita += p.readAllStandardOutput();
        if (QFileInfo::exists(percorso + QStringLiteral("-journal")))
            ++giornali;

        std::optional<Operazione> inVolo;
        const QList<QByteArray> righe = uscita.split('\n');
        for (qsizetype i = 0; i < righe.size(); ++i) {
            const QByteArray& r = righe[i];
            // The last line may be cut by the kill; only whole lines count.
            if (i == righe.size() - 1)
                break;
            QVERIFY2(!r.startsWith("E "), r.constData());
            if (r.startsWith("W ") || r.startsWith("C ")) {
                const auto op = leggiOperazione(r.mid(2));
                QVERIFY2(op, r.constData());
                prossima = std::max(prossima, op->gen + 1);
                if (r.startsWith("W ")) {
                    inVolo = op;
                } else {
                    applica(atteso, *op);
                    inVolo.reset();
                    ++confermate;
                }
            }
        }
        if (inVolo)
            ++inScrittura;
        if (!uscita.contains("aperto\n"))
            ++prima;

        // The next start: it must open the file (rolling back what the kill left half-way).
        if (QFileInfo::exists(percorso)) {
            auto aperto = Archivio::apri(percorso);
            QVERIFY2(aperto.ok(),
                     qPrintable(QStringLiteral("esecuzione %1: %2").arg(esecuzione).arg(aperto.errore())));
        }
        if (!QFileInfo::exists(percorso)) {
            QVERIFY2(atteso.isEmpty(), "il file è sparito");
            continue;
        }
        const QString integro = Verifiche::integrita(percorso, false);
        QStringList danni;
        Stato letto = leggiFile(percorso, danni);
        revisioniControllate += controllaRevisioni(percorso, letto, danni);
        Stato conInVolo = atteso;
        if (inVolo)
            applica(conInVolo, *inVolo);
        if (integro == QLatin1String("ok") && danni.isEmpty() && (letto == atteso || letto == conInVolo)) {
            if (inVolo && letto == conInVolo && letto != atteso) {
                // Committed, killed before it could say so: it counts from now on.
                atteso = conInVolo;
                ++inVoloScritte;
            }
            continue;
        }
        int p1 = 0, d1 = 0;
        QStringList dettagli = danni;
        confronta(inVolo ? conInVolo : atteso, letto, p1, d1, dettagli);
        perse += p1;
        danneggiate += d1 + int(danni.size()) + (integro == QLatin1String("ok") ? 0 : 1);
        Verifiche::cifre(QStringLiteral("interruzioni"),
                         QStringLiteral("seme %1, esecuzione %2: integrità \"%3\", %4")
                             .arg(s)
                             .arg(esecuzione)
                             .arg(integro, dettagli.mid(0, 10).join(QStringLiteral("; "))));
        break;
    }

    const int righeAttese = int(atteso.size());
    Verifiche::cifre(
        QStringLiteral("interruzioni"),
        QStringLiteral("%1 esecuzioni uccise con SIGKILL (seme %2): %3 durante una scrittura, %4 "
                       "prima di aprire il file, %5 con un giornale da ripristinare; %6 scritture "
                       "confermate (%7 confermate proprio mentre arrivava il colpo); %8 righe nel "
                       "file alla fine; righe perse %9, righe danneggiate o miste %10")
            .arg(uccisioni)
            .arg(s)
            .arg(inScrittura)
            .arg(prima)
            .arg(giornali)
            .arg(confermate)
            .arg(inVoloScritte)
            .arg(righeAttese)
            .arg(perse)
            .arg(danneggiate));
    Verifiche::cifre(QStringLiteral("interruzioni"),
                     QStringLiteral("revisioni controllate dopo le uccisioni: %1, tante quante le "
                                    "conferme di Totali riuscite, numerate senza buchi, l'ultima uguale a "
                                    "Totali, ogni copia con la sua revisione")
                         .arg(revisioniControllate));
    QCOMPARE(uccisioni, esecuzioni);
    QVERIFY(revisioniControllate > esecuzioni);
    QCOMPARE(perse, 0);
    QCOMPARE(danneggiate, 0);
    // The kills must really have hit writes, or nothing was tested.
    QVERIFY(inScrittura > esecuzioni / 2);
    QVERIFY(confermate > esecuzioni);
}

void TestInterruzioni::uccisoAlPrimoAvvio() {
    constexpr int Prove = 60;
    const quint32 s = seme();
    QRandomGenerator caso(s);
    int conFile = 0, senzaFile = 0, resti = 0, riaperti = 0;
    for (int prova = 0; prova < Prove; ++prova) {
        QTemporaryDir cartella;
        QVERIFY(cartella.isValid());
        const QString percorso = cartella.filePath(QStringLiteral("Offertix.mdb"));
        QProcess p;
        p.setProgram(QStringLiteral(OFFERTIX_SCRITTORE));
        p.setArguments({QStringLiteral("interrotto"), percorso, QStringLiteral("1")});
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start();
        QVERIFY(p.waitForStarted());
        // The kill lands while the file is being made: soon after the first file shows in the
        // folder, whatever its name.
        const QDir dir(cartella.path());
        QElapsedTimer attesa;
        attesa.start();
        while (dir.isEmpty(QDir::Files | QDir::Hidden) && p.state() == QProcess::Running &&
               attesa.elapsed() < 20000)
            QThread::usleep(50);
        QThread::usleep(caso.bounded(prova % 2 == 0 ? 3000 : 20000));
        QVERIFY(p.state() == QProcess::Running);
        uccidi(p);

        const bool esiste = QFileInfo::exists(percorso);
        (esiste ? conFile : senzaFile) += 1;
        resti += int(dir.entryList({QStringLiteral("Offertix-nuovo*")}, QDir::Files | QDir::Hidden).size());
        // The next start works, whatever was left, and takes up what the first one left.
        {
            auto aperto = Archivio::apri(percorso);
            QVERIFY2(
                aperto.ok(),
                qPrintable(QStringLiteral("prova %1 (seme %2): %3").arg(prova).arg(s).arg(aperto.errore())));
            QVERIFY(aperto->get()->salvaModello({1, QStringLiteral("dopo")}).ok());
        }
        QCOMPARE(Verifiche::integrita(percorso, true), QStringLiteral("ok"));
        QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Offertix.mdb")});
        ++riaperti;
    }
    Verifiche::cifre(
        QStringLiteral("primo avvio"),
        QStringLiteral("%1 programmi uccisi mentre creavano il file (seme %2): %3 avevano già messo "
                       "il file al suo posto, %4 no; %5 file provvisori lasciati, tutti ripresi "
                       "dall'avvio successivo; avvii successivi falliti %6")
            .arg(Prove)
            .arg(s)
            .arg(conFile)
            .arg(senzaFile)
            .arg(resti)
            .arg(Prove - riaperti));
}

QTEST_GUILESS_MAIN(TestInterruzioni)
#include "test_interruzioni.moc"

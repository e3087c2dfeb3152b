// The register on a PostgreSQL server, at its faults: a server that cannot be reached at start,
// a user without the right to create the tables, tables that are not the program's, the
// connection lost during the session (the server restarted), its process stopped under a
// confirm, and the server killed in the middle of the writes of a real program. Runs against the
// throw-away server of scripts/postgres-prova.sh; figures on CIFRE lines.

#include "app/frmmain.h"
#include "core/parametri.h"
#include "core/statopreventivo.h"
#include "store/archivio.h"
#include "tests/reliability/verifiche.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/banco.h"
#include "tests/support/fintimessaggi.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

using namespace offertix;

namespace {

// A server program (pg_ctl) as the user that runs the server.
bool comeServer(const QString& programma, const QStringList& argomenti) {
    const QString bin = qEnvironmentVariable("OFFERTIX_PROVA_PG_BIN");
    const QString utente = qEnvironmentVariable("OFFERTIX_PROVA_PG_UTENTE");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (::geteuid() == 0 && !utente.isEmpty() && utente != QLatin1String("root"))
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), utente, QStringLiteral("--"),
                                                       bin + QLatin1Char('/') + programma} +
                                               argomenti);
    else
        p.start(bin + QLatin1Char('/') + programma, argomenti);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("%s: %s", qPrintable(programma), p.readAll().constData());
        return false;
    }
    return true;
}

QString dati() {
    return qEnvironmentVariable("OFFERTIX_PROVA_PG_DATI");
}

bool avvia() {
    return comeServer(QStringLiteral("pg_ctl"),
                      {QStringLiteral("-D"), dati(), QStringLiteral("-l"),
                       dati() + QStringLiteral("/../server.log"), QStringLiteral("-w"), QStringLiteral("-t"),
                       QStringLiteral("30"), QStringLiteral("start")});
}

bool riavvia() {
    return comeServer(QStringLiteral("pg_ctl"),
                      {QStringLiteral("-D"), dati(), QStringLiteral("-m"), QStringLiteral("fast"),
                       QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("30"), QStringLiteral("-l"),
                       dati() + QStringLiteral("/../server.log"), QStringLiteral("restart")});
}

// The postmaster's process id, from the first line of its pid file.
pid_t postmaster() {
    QFile f(dati() + QStringLiteral("/postmaster.pid"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(f.readLine().trimmed().toLongLong());
}

// Statements on this test's schema through a connection of the test's own.
void sulRegistro(const QString& stringa, const QStringList& istruzioni) {
    const QString nome = QStringLiteral("mano");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
        db.setConnectOptions(stringa);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        {
            QSqlQuery q(db);
            for (const QString& i : istruzioni)
                QVERIFY2(q.exec(i), qPrintable(i + QLatin1String(": ") + q.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}

// Lets a stopped server process run again after a bound, so that a wait that never ends makes
// the test fail instead of hanging it; at the latest when it goes out of scope.
class Risveglio {
public:
    Risveglio(pid_t processo, int dopoMs) : m_processo(processo) {
        m_filo = std::thread([this, dopoMs] {
            std::unique_lock blocco(m_mutex);
            m_sveglia.wait_for(blocco, std::chrono::milliseconds(dopoMs), [this] { return m_fine; });
            ::kill(m_processo, SIGCONT);
        });
    }
    ~Risveglio() {
        {
            std::lock_guard blocco(m_mutex);
            m_fine = true;
        }
        m_sveglia.notify_all();
        m_filo.join();
    }

private:
    pid_t m_processo;
    std::mutex m_mutex;
    std::condition_variable m_sveglia;
    bool m_fine = false;
    std::thread m_filo;
};

} // namespace

class TestServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { OFFERTIX_RICHIEDI_SERVER(); }
    void irraggiungibile();
    void titoloConIlServer();
    void tabelleNonDelProgramma_data();
    void tabelleNonDelProgramma();
    void senzaDirittoDiCreare();
    void revisioniRifatte_data();
    void revisioniRifatte();
    void collegamentoPerso();
    void finestraDopoIlRiavvio();
    void fermoDuranteLaConferma();
    void uccisoDuranteLeScritture();
};

void TestServer::irraggiungibile() {
    QTemporaryDir vuota;
    const auto a = Archivio::apriServer(
        QStringLiteral("host=%1 dbname=offertix connect_timeout=5").arg(vuota.path()), QStringLiteral("x"));
    QVERIFY(!a.ok());
    // libpq's own reason: no server listens on that socket.
    QVERIFY2(a.errore().contains(QLatin1String("il server non risponde")), qPrintable(a.errore()));
    QVERIFY2(a.errore().contains(QLatin1String("No such file or directory")), qPrintable(a.errore()));
    QVERIFY(QDir(vuota.path()).isEmpty());
}

void TestServer::titoloConIlServer() {
    ArchivioTemporaneo t;
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    frmMain finestra(t.archivio(), stato, messaggi);
    QCOMPARE(finestra.windowTitle(), QStringLiteral("Preventivo — prova@server"));
}

void TestServer::tabelleNonDelProgramma_data() {
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("colonna mancante")
        << QStringList{"CREATE TABLE Costi (ordine bigint, codice integer, v1 double precision)"}
        << "nella tabella Costi manca la colonna v2";
    QTest::newRow("tipo diverso")
        << QStringList{"CREATE TABLE Modello (ordine bigint, codice integer NOT NULL UNIQUE, descr integer)"}
        << "la colonna descr è di tipo integer invece di text";
    QTest::newRow("numeri a 4 byte") << QStringList{"CREATE TABLE Costi (ordine bigint, codice integer NOT "
                                                    "NULL UNIQUE, v1 real, v2 real, v3 "
                                                    "real, v4 real, v5 real)"}
                                     << "la colonna v1 è di tipo real invece di double precision";
    QTest::newRow("senza ordine")
        << QStringList{"CREATE TABLE Modello (codice integer NOT NULL UNIQUE, descr text)"}
        << "nella tabella Modello manca la colonna ordine";
    QTest::newRow("codice non unico")
        << QStringList{"CREATE TABLE Modello (ordine bigint, codice integer, descr text)"}
        << "nella tabella Modello il codice non è unico";
    QTest::newRow("vista")
        << QStringList{"CREATE VIEW Modello AS SELECT 1::bigint AS ordine, 1 AS codice, 'x'::text AS descr"}
        << "al posto della tabella Modello il server ha una vista";
}

// Refused, and nothing created beside what was there.
void TestServer::tabelleNonDelProgramma() {
    QFETCH(QStringList, sql);
    QFETCH(QString, motivo);
    ArchivioTemporaneo t;
    sulRegistro(t.percorso(), {QStringLiteral("DROP TABLE Modello, Parametri, Costi, Lavorazioni, Materiali, "
                                              "Totali, Offerta, Conferme, Azienda, Revisioni, RevLavorazioni, "
                                              "RevMateriali, RevCosti, RevParametri, Consuntivi, RevOrigine, "
                                              "RegoleRapido, StoriaParametri")});
    sulRegistro(t.percorso(), sql);
    const auto a = Archivio::apriServer(t.percorso(), QStringLiteral("x"));
    QVERIFY(!a.ok());
    QVERIFY2(a.errore().contains(motivo), qPrintable(a.errore()));
    QCOMPARE(t.sql(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                                  "current_schema()"))
                 .value(0)
                 .toInt(),
             1);
}

void TestServer::senzaDirittoDiCreare() {
    ArchivioTemporaneo t;
    sulRegistro(t.percorso(), {QStringLiteral("DROP TABLE Totali")});
    // The owner of the schema gives up its own right to create in it, as a user of the shop
    // who may write the register but not change it.
    sulRegistro(
        t.percorso(),
        {QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM CURRENT_USER")
             .arg(t.percorso().section(QLatin1String("search_path="), 1).section(QLatin1Char('\''), 0, 0))});
    const auto a = Archivio::apriServer(t.percorso(), QStringLiteral("x"));
    QVERIFY(!a.ok());
    QVERIFY2(a.errore().contains(QStringLiteral("non ha il permesso di creare")), qPrintable(a.errore()));
}

// A revisions' table or its index gone from the server (dropped by hand) is made again at the
// next opening, which otherwise asks nothing of what its catalog shows there.
void TestServer::revisioniRifatte_data() {
    QTest::addColumn<QString>("togli");
    QTest::newRow("l'indice") << QStringLiteral("DROP INDEX revcosti_revisione");
    QTest::newRow("la tabella") << QStringLiteral("DROP TABLE revcosti");
}

void TestServer::revisioniRifatte() {
    QFETCH(QString, togli);
    ArchivioTemporaneo t;
    sulRegistro(t.percorso(), {togli});
    t.riapri();
    QCOMPARE(t.sql(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND "
                                  "tablename = 'revcosti' AND indexname = 'revcosti_revisione'")),
             QVariantList{qint64(1)});
    // And the index is the one that keeps a revision once per model.
    QCOMPARE(t.sql(QStringLiteral("SELECT count(*) FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN "
                                  "pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
                                  "AND c.relname = 'revcosti_revisione' AND i.indisunique")),
             QVariantList{qint64(1)});
}

// The server restarted under an open register: the operation under way says why and stores
// nothing; the next one connects again by itself and works.
void TestServer::collegamentoPerso() {
    ArchivioTemporaneo t;
    Archivio& a = t.archivio();
    QVERIFY(a.salvaModello({1, QStringLiteral("prima")}).ok());
    QVERIFY(riavvia());
    const auto persa = a.salvaModello({2, QStringLiteral("durante")});
    QVERIFY(!persa.ok());
    QVERIFY2(persa.errore().contains(QStringLiteral("collegamento al server si è interrotto")),
             qPrintable(persa.errore()));
    const auto dopo = a.salvaModello({3, QStringLiteral("dopo")});
    QVERIFY2(dopo.ok(), qPrintable(dopo.errore()));
    const auto modelli = a.modelli();
    QVERIFY(modelli.ok());
    QCOMPARE(modelli->size(), 2);
    QCOMPARE(modelli->last().descr, QStringLiteral("dopo"));
    // A read too: lost, then back.
    QVERIFY(riavvia());
    QVERIFY(!a.trovaPerCodice(1).ok());
    QVERIFY(a.trovaPerCodice(1).ok());
    Verifiche::cifre(
        QStringLiteral("server riavviato"),
        QStringLiteral("2 riavvii sotto un registro aperto: l'operazione in corso rifiutata con il "
                       "motivo, la successiva ricollegata da sola"));
}

// The same at a real window: the confirm under way says why and keeps the window with its
// texts; the next confirm stores.
void TestServer::finestraDopoIlRiavvio() {
    ArchivioTemporaneo t;
    QVERIFY(t.archivio().salvaParametri(Parametri::predefiniti()).ok());
    QVERIFY(t.archivio().salvaModello({1, QStringLiteral("Stampo")}).ok());
    Banco b(t.archivio());
    b.messaggi.permettiAvvisi(true);
    b.stato.CodiceModello = 1;
    b.stato.DescrModello = QStringLiteral("Stampo");
    b.apri(Finestra::Costi);
    b.scrivi({{QStringLiteral("txt1"), QStringLiteral("7")}});
    QVERIFY(riavvia());
    b.conferma();
    const QStringList detti = b.messaggi.prendi();
    QCOMPARE(detti.size(), 1);
    QVERIFY2(detti[0].contains(QStringLiteral("collegamento al server si è interrotto")),
             qPrintable(detti[0]));
    QVERIFY(b.finestra()->isVisible());
    QCOMPARE(b.campo(QStringLiteral("txt1"))->text(), QStringLiteral("7"));
    QCOMPARE(t.righe(QStringLiteral("Costi")), 0);
    b.conferma();
    QVERIFY2(b.messaggi.prendi().isEmpty(), "la seconda conferma");
    QCOMPARE(t.sql(QStringLiteral("SELECT v1 FROM Costi WHERE codice = 1")), QVariantList{7.0});
}

// The server's process stopped (SIGSTOP) under a confirm at a real window: the confirm gives up
// at the session's statement bound plus the margin, says so, keeps the window with its texts
// and stores nothing; once the process runs again, the next confirm connects and stores.
void TestServer::fermoDuranteLaConferma() {
    if (::geteuid() != 0)
        QSKIP("fermare il processo del server richiede root");
    ArchivioTemporaneo t;
    QVERIFY(t.archivio().salvaParametri(Parametri::predefiniti()).ok());
    QVERIFY(t.archivio().salvaModello({1, QStringLiteral("Stampo")}).ok());
    QString stringa = t.percorso();
    stringa.replace(QStringLiteral("options='-c "), QStringLiteral("options='-c statement_timeout=2000 -c "));
    const QString nome = QStringLiteral("offertix_conferma_%1").arg(::getpid());
    stringa += QStringLiteral(" application_name=") + nome;
    auto aperto = Archivio::apriServer(stringa, QStringLiteral("prova@server"));
    QVERIFY2(aperto.ok(), qPrintable(aperto.errore()));
    Banco b(**aperto);
    b.messaggi.permettiAvvisi(true);
    b.stato.CodiceModello = 1;
    b.stato.DescrModello = QStringLiteral("Stampo");
    b.apri(Finestra::Costi);
    b.scrivi({{QStringLiteral("txt1"), QStringLiteral("7")}});
    const QVariantList pid =
        t.sql(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE application_name = '%1'").arg(nome));
    QCOMPARE(pid.size(), 1);
    const pid_t processo = pid_t(pid.value(0).toLongLong());
    QVERIFY(processo > 0);
    QCOMPARE(::kill(processo, SIGSTOP), 0);
    QElapsedTimer orologio;
    orologio.start();
    {
        Risveglio risveglio(processo, 30000);
        b.conferma();
    }
    const qint64 ms = orologio.elapsed();
    const QStringList detti = b.messaggi.prendi();
    QCOMPARE(detti.size(), 1);
    QVERIFY2(detti[0].contains(QStringLiteral("il server non ha risposto entro 4 secondi (statement_timeout "
                                              "di 2 secondi più 2 secondi di margine)")),
             qPrintable(detti[0]));
    QVERIFY2(ms >= 3900 && ms < 10000, qPrintable(QString::number(ms)));
    QVERIFY(b.finestra()->isVisible());
    QCOMPARE(b.campo(QStringLiteral("txt1"))->text(), QStringLiteral("7"));
    QCOMPARE(t.righe(QStringLiteral("Costi")), 0);
    b.conferma();
    QVERIFY2(b.messaggi.prendi().isEmpty(), "la seconda conferma");
    QCOMPARE(t.sql(QStringLiteral("SELECT v1 FROM Costi WHERE codice = 1")), QVariantList{7.0});
    Verifiche::cifre(QStringLiteral("processo del server fermato"),
                     QStringLiteral("conferma rifiutata dopo %1 ms (limite 4 s), nulla scritto, la "
                                    "successiva ricollegata da sola")
                         .arg(ms));
}

// A real program writes generation after generation (a model with its four sheet rows in one
// transaction, renames, rewrites, deletions); the postmaster is killed with SIGKILL at a
// random moment, then started again. Every acknowledged write is there, and every transaction
// is whole or absent.
void TestServer::uccisoDuranteLeScritture() {
    constexpr int Prove = 10;
    ArchivioTemporaneo t;
    qint64 generazione = 100;
    int confermate = 0, perse = 0, interrotte = 0;
    std::srand(42);
    // The throw-away server acknowledges commits before their log reaches the disk, which a
    // shop's server never does: the writer's own sessions wait for it, as on a real server.
    const QString registro = t.percorso().replace(QStringLiteral("options='"),
                                                  QStringLiteral("options='-c synchronous_commit=on "));
    for (int prova = 0; prova < Prove; ++prova) {
        QProcess scrittore;
        scrittore.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        scrittore.start(QStringLiteral(OFFERTIX_SCRITTORE),
                        {QStringLiteral("interrotto"), registro, QString::number(generazione)});
        QVERIFY(scrittore.waitForStarted());
        QByteArray uscita;
        QElapsedTimer tempo;
        tempo.start();
        while (!uscita.contains("aperto\n") && tempo.elapsed() < 20000) {
            scrittore.waitForReadyRead(100);
            uscita += scrittore.readAllStandardOutput();
        }
        QVERIFY2(uscita.contains("aperto\n"), uscita.constData());
        QTest::qWait(200 + std::rand() % 400);
        const pid_t pid = postmaster();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, SIGKILL), 0);
        // The writer finds its connection gone and ends on the failed write.
        QVERIFY(scrittore.waitForFinished(30000));
        uscita += scrittore.readAllStandardOutput();
        // The postmaster's children end once they see it gone; the pid file stays behind.
        for (int i = 0; i < 100 && ::kill(pid, 0) == 0; ++i)
            QTest::qWait(50);
        // Backends of the killed server may hold its shared memory for a moment.
        bool avviato = false;
        for (int i = 0; i < 20 && !(avviato = avvia()); ++i)
            QTest::qWait(300);
        QVERIFY(avviato);

        // The last generation acknowledged ("C G n") is there whole; no generation is half there.
        qint64 ultima = -1;
        for (const QByteArray& riga : uscita.split('\n'))
            if (riga.startsWith("C G "))
                ultima = riga.mid(4).split(' ').value(0).toLongLong();
        QVERIFY2(ultima >= generazione, uscita.right(400).constData());
        confermate += int(ultima - generazione + 1);
        if (uscita.contains("\nE "))
            ++interrotte;
        QSet<qint32> modelli;
        for (const QVariantList& r : Verifiche::righe(t.percorso(), QStringLiteral("Modello")))
            modelli.insert(r.value(0).toInt());
        for (const char* tabella : {"Costi", "Lavorazioni", "Materiali", "Totali"}) {
            for (const QVariantList& r : Verifiche::righe(t.percorso(), QLatin1String(tabella))) {
                const qint32 codice = r.value(0).toInt();
                QVERIFY2(modelli.contains(codice),
                         qPrintable(QStringLiteral("%1 %2").arg(tabella).arg(codice)));
                // One write's values, never a mix.
                for (int i = 2; i < r.size(); ++i)
                    QCOMPARE(r[i].toDouble(), r[1].toDouble());
            }
        }
        for (qint64 g = generazione; g <= ultima; ++g)
            if (g > 8 && g > ultima - 4 && !modelli.contains(qint32(g)))
                ++perse;
        generazione = ultima + 10;
    }
    QCOMPARE(perse, 0);
    Verifiche::cifre(
        QStringLiteral("server ucciso"),
        QStringLiteral("%1 uccisioni del server (SIGKILL) durante le scritture di un programma: %2 "
                       "generazioni confermate, %3 perse, nessuna transazione a metà")
            .arg(Prove)
            .arg(confermate)
            .arg(perse));
}

QTEST_MAIN(TestServer)
#include "test_server.moc"

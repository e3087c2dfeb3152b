// The register on a PostgreSQL server at its waits and its checks: a server that accepts the
// connection and says nothing, a server process stopped under a store, a row held by another
// session, a login the server refuses,
// tables of the quote or of revisions whose columns have other types, and the role a revision
// is confirmed under. Against the throw-away server of scripts/postgres-prova.sh; the bounds
// given to the connection are checked without one.

#include "store/archivio.h"
#include "store/motoreserver.h"
#include "tests/support/archiviotemporaneo.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace offertix;

namespace {

#define SOLO_SERVER()                                                                                        \
    do {                                                                                                     \
        OFFERTIX_RICHIEDI_SERVER();                                                                          \
        if (!ArchivioTemporaneo::suServer())                                                                 \
            QSKIP("riguarda il server: eseguito come test_motoreserver_server");                             \
    } while (false)

// A TCP port on 127.0.0.1 that takes connections (the kernel completes them) and never says a
// word: a server frozen, or a program that is not PostgreSQL.
class Muto {
public:
    Muto() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t l = sizeof a;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_socket, 8) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &l) != 0)
            qFatal("porta di prova non disponibile");
        m_porta = ntohs(a.sin_port);
    }
    ~Muto() { ::close(m_socket); }
    int porta() const { return m_porta; }

private:
    int m_socket = -1;
    int m_porta = 0;
};

// A second session on the test's schema, as another program of the shop.
class AltraSessione {
public:
    explicit AltraSessione(const QString& stringa) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("altra"));
        db.setConnectOptions(stringa);
        if (!db.open())
            qFatal("altra sessione: %s", qPrintable(db.lastError().text()));
    }
    ~AltraSessione() {
        QSqlDatabase::database(QStringLiteral("altra"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("altra"));
    }
    bool esegui(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("altra"), false));
        return q.exec(sql);
    }
};

} // namespace

class TestMotoreServer : public QObject {
    Q_OBJECT

private slots:
    void limitiDelCollegamento_data();
    void limitiDelCollegamento();
    void serverMuto();
    void serverFermo();
    void righeLetteConCalma();
    void rigaTenutaDaUnAltro();
    void accessoRifiutato();
    void tipiDelleTabelleAggiunte_data();
    void tipiDelleTabelleAggiunte();
    void ruoloNellaRevisione();
};

// What the administrator names stays as named; every other wait gets the program's bound.
void TestMotoreServer::limitiDelCollegamento_data() {
    QTest::addColumn<QString>("stringa");
    QTest::addColumn<QStringList>("attese");
    QTest::newRow("nessun limite") << QStringLiteral("host=db.officina dbname=offertix")
                                   << QStringList{"connect_timeout=10", "keepalives=1",
                                                  "keepalives_idle=10", "keepalives_interval=5",
                                                  "keepalives_count=3", "tcp_user_timeout=30000"};
    QTest::newRow("limiti dell'amministratore")
        << QStringLiteral("host=db.officina connect_timeout=3 keepalives_idle=60")
        << QStringList{"connect_timeout=3", "keepalives_idle=60", "tcp_user_timeout=30000"};
}

void TestMotoreServer::limitiDelCollegamento() {
    QFETCH(QString, stringa);
    QFETCH(QStringList, attese);
    const QString opzioni = MotoreServer(stringa).opzioni();
    QVERIFY2(opzioni.startsWith(stringa), qPrintable(opzioni));
    const QStringList parole = opzioni.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& a : attese)
        QVERIFY2(parole.contains(a), qPrintable(a + QLatin1String(" in ") + opzioni));
    // Named once: libpq would take the last, the program's over the administrator's.
    for (const QString& a : attese) {
        const QString parola = a.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
        QCOMPARE(opzioni.count(QLatin1Char(' ') + parola) + (opzioni.startsWith(parola) ? 1 : 0), 1);
    }
}

// Accepted and never answered, the start says so within the bound instead of waiting for ever.
void TestMotoreServer::serverMuto() {
    if (ArchivioTemporaneo::suServer())
        QSKIP("non riguarda il server di prova: eseguito una volta, come test_motoreserver");
    Muto muto;
    QElapsedTimer t;
    t.start();
    const auto a = Archivio::apriServer(
        QStringLiteral("host=127.0.0.1 port=%1 dbname=offertix user=stima").arg(muto.porta()),
        QStringLiteral("x"));
    const qint64 ms = t.elapsed();
    QVERIFY(!a.ok());
    QVERIFY2(ms < (MotoreServer::AttesaCollegamentoS + 3) * 1000, qPrintable(QString::number(ms)));
    QVERIFY2(ms >= (MotoreServer::AttesaCollegamentoS - 1) * 1000, qPrintable(QString::number(ms)));
    QCOMPARE(a.errore(), QStringLiteral("il server non risponde: nessuna risposta entro 10 secondi "
                                        "(connect_timeout)"));
}

// A register used from a thread of its own, so that a store that never returns makes the test
// fail at its own bound instead of hanging it. Its server process is stopped (SIGSTOP: its
// kernel still acknowledges every packet, and it no longer runs its own statement_timeout)
// between a first store and a second.
struct SalvataggioFermato {
    std::atomic<int> fase{0}; // 1: open, first store done; 2: stopped; 3: finished
    std::atomic<pid_t> processo{0};
    QString apertura, errore, dopo;
    bool salvato = true;
    qint64 ms = -1;
    QStringList descrizioni;
    std::thread filo;

    void avvia(const QString& stringa) {
        filo = std::thread([this, stringa] {
            auto a = Archivio::apriServer(stringa, QStringLiteral("x"));
            if (!a.ok()) {
                apertura = a.errore();
                fase = 3;
                return;
            }
            Archivio& archivio = **a;
            if (auto e = archivio.salvaModello(Modello{1, QStringLiteral("prima")}); !e)
                apertura = e.errore();
            fase = 1;
            while (fase == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            QElapsedTimer orologio;
            orologio.start();
            const auto e = archivio.salvaModello(Modello{2, QStringLiteral("durante")});
            ms = orologio.elapsed();
            salvato = e.ok();
            errore = e.ok() ? QString() : e.errore();
            // Running again, the process finds its connection closed and rolls back.
            ::kill(processo, SIGCONT);
            if (auto d = archivio.salvaModello(Modello{3, QStringLiteral("dopo")}); !d)
                dopo = d.errore();
            if (const auto m = archivio.modelli())
                for (const Modello& x : *m)
                    descrizioni << x.descr;
            fase = 3;
        });
    }
    // Whatever failed: the server's process runs again, and the thread ends.
    ~SalvataggioFermato() {
        if (processo > 0)
            ::kill(processo, SIGCONT);
        if (fase == 1)
            fase = 2;
        if (filo.joinable())
            filo.join();
    }
};

// A server process stopped during a store: the store gives up at the session's statement bound
// plus the margin, says which wait, stores nothing, and the next store connects again.
void TestMotoreServer::serverFermo() {
    SOLO_SERVER();
    if (::geteuid() != 0)
        QSKIP("fermare il processo del server richiede root");
    ArchivioTemporaneo t;
    QString stringa = t.percorso();
    stringa.replace(QStringLiteral("options='-c "), QStringLiteral("options='-c statement_timeout=2000 -c "));
    const QString nome = QStringLiteral("offertix_fermo_%1").arg(::getpid());
    stringa += QStringLiteral(" application_name=") + nome;
    SalvataggioFermato s;
    s.avvia(stringa);
    QTRY_VERIFY_WITH_TIMEOUT(s.fase >= 1, 20000);
    QVERIFY2(s.apertura.isEmpty(), qPrintable(s.apertura));
    const QVariantList pid =
        t.sql(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE application_name = '%1'").arg(nome));
    QCOMPARE(pid.size(), 1);
    const pid_t processo = pid_t(pid.value(0).toLongLong());
    QVERIFY(processo > 0);
    QCOMPARE(::kill(processo, SIGSTOP), 0);
    s.processo = processo;
    s.fase = 2;
    // 2 s of statement_timeout and 2 of margin: well before this bound, or never.
    QTRY_VERIFY_WITH_TIMEOUT(s.fase == 3, 30000);
    QVERIFY(!s.salvato);
    QCOMPARE(s.errore,
             QStringLiteral("il server non ha risposto entro 4 secondi (statement_timeout di 2 "
                            "secondi più 2 secondi di margine): il collegamento è stato chiuso e "
                            "nulla è stato scritto a metà; alla prossima operazione il programma si "
                            "ricollega da solo"));
    QVERIFY2(s.ms >= 3900 && s.ms < 8000, qPrintable(QString::number(s.ms)));
    QVERIFY2(s.dopo.isEmpty(), qPrintable(s.dopo));
    QCOMPARE(s.descrizioni, (QStringList{QStringLiteral("prima"), QStringLiteral("dopo")}));
}

// A forward-only query read a row at a time, with the program slow between rows: the wait is
// the program's, not the server's, and the connection is left alone.
void TestMotoreServer::righeLetteConCalma() {
    SOLO_SERVER();
    ArchivioTemporaneo t;
    QString stringa = t.percorso();
    stringa.replace(QStringLiteral("options='-c "), QStringLiteral("options='-c statement_timeout=1000 -c "));
    MotoreServer motore(stringa);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(motore.driver(), QStringLiteral("calma"));
        const auto aperto = motore.apri(db);
        QVERIFY2(aperto.ok(), qPrintable(aperto.errore()));
        QSqlQuery q(db);
        q.setForwardOnly(true);
        QVERIFY(q.exec(QStringLiteral("SELECT generate_series(1, 5)")));
        QVERIFY(q.next());
        // Past the bound of 1 s plus 2 s of margin, with the query still open.
        QTest::qWait(4500);
        int letti = 1;
        while (q.next())
            ++letti;
        QVERIFY2(!q.lastError().isValid(), qPrintable(q.lastError().text()));
        QCOMPARE(letti, 5);
        QVERIFY2(q.exec(QStringLiteral("SELECT 1")) && q.next(), qPrintable(q.lastError().text()));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("calma"));
}

// A row another session holds: the store gives up after the session's lock bound, says which
// bound, and writes nothing; an administrator's bound is kept and named.
void TestMotoreServer::rigaTenutaDaUnAltro() {
    SOLO_SERVER();
    ArchivioTemporaneo t;
    QVERIFY(t.archivio().salvaModello(Modello{1, QStringLiteral("primo")}));
    AltraSessione altra(t.percorso());
    QVERIFY(altra.esegui(QStringLiteral("BEGIN")));
    QVERIFY(altra.esegui(QStringLiteral("SELECT * FROM Modello WHERE codice = 1 FOR UPDATE")));

    QElapsedTimer orologio;
    orologio.start();
    const auto e = t.archivio().salvaModello(Modello{1, QStringLiteral("rinominato")});
    const qint64 ms = orologio.elapsed();
    QVERIFY(!e.ok());
    QCOMPARE(e.errore(),
             QStringLiteral("un altro utente tiene occupato lo stesso dato da più di 10 secondi "
                            "(lock_timeout): l'operazione non è stata eseguita; riprovare fra poco"));
    QVERIFY2(ms >= 9000 && ms < 20000, qPrintable(QString::number(ms)));

    // The administrator's bound, here in the string's options.
    QString stringa = t.percorso();
    stringa.replace(QStringLiteral("options='-c "), QStringLiteral("options='-c lock_timeout=1500 -c "));
    auto breve = Archivio::apriServer(stringa, QStringLiteral("x"));
    QVERIFY2(breve.ok(), qPrintable(breve.errore()));
    orologio.restart();
    const auto f = breve->get()->salvaModello(Modello{1, QStringLiteral("rinominato")});
    QVERIFY(!f.ok());
    QVERIFY2(f.errore().contains(QStringLiteral("da più di 1500 millisecondi (lock_timeout)")),
             qPrintable(f.errore()));
    QVERIFY2(orologio.elapsed() < 5000, qPrintable(QString::number(orologio.elapsed())));

    QVERIFY(altra.esegui(QStringLiteral("COMMIT")));
    const auto letto = t.archivio().trovaPerCodice(1);
    QVERIFY(letto.ok() && letto->has_value());
    QCOMPARE((*letto)->descr, QStringLiteral("primo"));
    // And the next store goes through: the register is usable again.
    QVERIFY(t.archivio().salvaModello(Modello{1, QStringLiteral("rinominato")}));
}

void TestMotoreServer::accessoRifiutato() {
    SOLO_SERVER();
    ArchivioTemporaneo t;
    // The test's server lets each system user in as its own role only (peer authentication).
    const auto a =
        Archivio::apriServer(t.percorso() + QStringLiteral(" user=nessuno_di_questi"), QStringLiteral("x"));
    QVERIFY(!a.ok());
    QCOMPARE(a.errore(), QStringLiteral("nome utente o password non accettati dal server"));
}

void TestMotoreServer::tipiDelleTabelleAggiunte_data() {
    QTest::addColumn<QString>("cambia");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("data della revisione")
        << QStringLiteral("ALTER TABLE Revisioni ALTER COLUMN data TYPE timestamp USING data::timestamp")
        << QStringLiteral("nella tabella Revisioni la colonna data è di tipo timestamp without time zone "
                          "invece di text");
    QTest::newRow("validità dell'offerta")
        << QStringLiteral("ALTER TABLE Offerta ALTER COLUMN validita TYPE text")
        << QStringLiteral("nella tabella Offerta la colonna validita è di tipo text invece di integer");
    QTest::newRow("data della conferma")
        << QStringLiteral("ALTER TABLE Conferme ALTER COLUMN data TYPE date USING data::date")
        << QStringLiteral("nella tabella Conferme la colonna data è di tipo date invece di text");
    QTest::newRow("logo dell'azienda")
        << QStringLiteral("ALTER TABLE Azienda ALTER COLUMN logo TYPE text")
        << QStringLiteral("nella tabella Azienda la colonna logo è di tipo text "
                          "invece di bytea");
    QTest::newRow("costo effettivo a 4 byte")
        << QStringLiteral("ALTER TABLE Consuntivi ALTER COLUMN v3 TYPE real")
        << QStringLiteral("nella tabella Consuntivi la colonna v3 è di tipo real invece di double precision");
}

// A column of another type would give back what it stores rewritten (a date with its time, a
// number as text): the register is refused, and nothing of it changes.
void TestMotoreServer::tipiDelleTabelleAggiunte() {
    SOLO_SERVER();
    QFETCH(QString, cambia);
    QFETCH(QString, motivo);
    ArchivioTemporaneo t;
    {
        AltraSessione altra(t.percorso());
        QVERIFY(altra.esegui(cambia));
    }
    const auto a = Archivio::apriServer(t.percorso(), QStringLiteral("x"));
    QVERIFY(!a.ok());
    QCOMPARE(a.errore(), motivo);
}

// On the server the revision names the role that confirmed, beside the system's login.
void TestMotoreServer::ruoloNellaRevisione() {
    SOLO_SERVER();
    const QByteArray prima = qgetenv("USER");
    qputenv("USER", "mrossi");
    ArchivioTemporaneo t;
    const QString ruolo = t.sql(QStringLiteral("SELECT session_user::text")).value(0).toString();
    QVERIFY(!ruolo.isEmpty() && ruolo != QLatin1String("mrossi"));
    QVERIFY(t.archivio().salvaModello(Modello{7, QStringLiteral("m")}));
    QVERIFY(t.archivio().salvaRiga(Foglio::Totali, 7, Riga{{QStringLiteral("v9"), 12.5}}));
    const auto r = t.archivio().revisioni(7);
    qputenv("USER", prima);
    QVERIFY2(r.ok(), qPrintable(r.errore()));
    QCOMPARE(r->size(), 1);
    QCOMPARE(r->first().utente, QStringLiteral("mrossi (%1)").arg(ruolo));
}

QTEST_GUILESS_MAIN(TestMotoreServer)
#include "test_motoreserver.moc"

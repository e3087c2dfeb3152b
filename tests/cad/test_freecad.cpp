// End to end with a real FreeCAD: headless freecadcmd runs the bridge over a document, and
// the readings go through the real client and socket. Each FreeCAD this test starts it also
// stops, by its own process id.

#include "cad/automazionefreecad.h"
#include "cad/letturecad.h"
#include "cad/scelta.h"
#include "core/numeri.h"
#include "tests/support/fintimessaggi.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <cmath>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace offertix;

namespace {

const QString Messaggio = QStringLiteral("FreeCAD deve essere attivo !");

// One freecadcmd serving a scene (tests/cad/freecad/scena.py) on the given runtime folder.
class FreeCADInProva {
public:
    FreeCADInProva(const QString& casa, const QString& runtime, const QString& scena)
        : m_attesi(casa + QStringLiteral("/attesi-") + scena + QString::number(++s_avvii) +
                   QStringLiteral(".json")) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), casa); // none of the user's add-ons or settings
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        if (runtime.isEmpty())
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        else
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("TMPDIR"), casa);
        env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1")); // no cache in the sources
        env.insert(QStringLiteral("OFFERTIX_PONTE"), QStringLiteral(OFFERTIX_PONTE));
        env.insert(QStringLiteral("OFFERTIX_SCENA"), scena);
        env.insert(QStringLiteral("OFFERTIX_ATTESI"), m_attesi);
        m_processo.setProcessEnvironment(env);
        m_processo.setProcessChannelMode(QProcess::MergedChannels);
        m_processo.setWorkingDirectory(casa);
        // freecadcmd runs a script only by its absolute path.
        m_processo.start(QStandardPaths::findExecutable(QStringLiteral("freecadcmd")),
                         {QFileInfo(QStringLiteral(OFFERTIX_SCENA_PY)).absoluteFilePath()});
    }
    ~FreeCADInProva() { ferma(); }
    FreeCADInProva(const FreeCADInProva&) = delete;
    FreeCADInProva& operator=(const FreeCADInProva&) = delete;

    // Waits until the bridge listens, or FreeCAD has ended; true when it listens.
    bool pronto() {
        for (int i = 0; i < 3000 && !QFile::exists(m_attesi) && m_processo.state() != QProcess::NotRunning;
             ++i)
            QTest::qWait(20);
        return QFile::exists(m_attesi);
    }
    // The file attesi() reads; the scenes that take orders read files beside it.
    QString percorsoAttesi() const { return m_attesi; }
    // What FreeCAD itself measures of the model the bridge should read ({} when none).
    QJsonObject attesi() const {
        QFile f(m_attesi);
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject{};
    }
    // Waits for FreeCAD to end by itself; its exit code, or -1 if it is still running.
    int finito() {
        if (m_processo.state() != QProcess::NotRunning && !m_processo.waitForFinished(60000))
            return -1;
        return m_processo.exitCode();
    }
    QByteArray uscita() { return m_processo.readAll(); }
    qint64 pid() const { return m_processo.processId(); }

    // As the user quits it: SIGTERM to its own pid.
    void ferma() { termina(SIGTERM); }
    // As a crash: SIGKILL to its own pid, nothing cleaned up.
    void uccidi() { termina(SIGKILL); }

private:
    void termina(int segnale) {
        if (m_processo.state() == QProcess::NotRunning)
            return;
        const qint64 pid = m_processo.processId();
        ::kill(pid_t(pid), segnale);
        if (!m_processo.waitForFinished(30000)) {
            ::kill(pid_t(pid), SIGKILL);
            m_processo.waitForFinished(-1);
        }
    }

    static inline int s_avvii = 0;
    QString m_attesi;
    QProcess m_processo;
};

bool vicino(double letto, double atteso) {
    return std::abs(letto - atteso) <= 1e-9 * std::max(1.0, std::abs(atteso));
}

// One request line to the bridge and its answer.
QJsonObject risposta(QLocalSocket& presa, const QByteArray& riga) {
    presa.write(riga + '\n');
    while (!presa.canReadLine() && presa.waitForReadyRead(30000)) {
    }
    return QJsonDocument::fromJson(presa.readLine()).object();
}

int modo(const QString& percorso) {
    struct stat st {};
    return ::lstat(QFile::encodeName(percorso).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The user's choice among several solids, given in advance; records what was offered.
class SceltaFissa : public cad::Scelta {
public:
    std::optional<qint32> risposta;
    int chieste = 0;
    QStringList offerti;

protected:
    std::optional<qint32> chiedi(const std::vector<cad::Solido>& solidi) override {
        ++chieste;
        for (const cad::Solido& s : solidi)
            offerti << s.nome;
        return risposta;
    }
};

} // namespace

class TestFreeCAD : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void letture_data();
    void letture();
    void figure_data();
    void figure();
    void persoDuranteLaLettura_data();
    void persoDuranteLaLettura();
    void rigaTroppoLunga();
    void clienteCheNonLegge();
    void nessunFreeCAD();
    void socketRimastoDaUnCrash();
    void unSoloPonte();
    void cartellaDelSocket_data();
    void cartellaDelSocket();
    void richiesteSbagliate();
    void areeDiUnaCorsa();
    void letturaDopoUnaModifica();
    void cosaVedeUtente_data();
    void cosaVedeUtente();
    void selezioneNellaGui();

private:
    QString runtime() const { return m_casa->filePath(QStringLiteral("run")); }
    QString socket() const { return runtime() + QStringLiteral("/offertix-freecad"); }

    std::unique_ptr<QTemporaryDir> m_casa;
    QByteArray m_xdg, m_tmp;
};

void TestFreeCAD::initTestCase() {
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("freecadcmd")).isEmpty(),
             "freecadcmd is missing: scripts/offertix.sh installs Debian's freecad-python3");
    m_xdg = qgetenv("XDG_RUNTIME_DIR");
    m_tmp = qgetenv("TMPDIR");
}

void TestFreeCAD::init() {
    m_casa = std::make_unique<QTemporaryDir>();
    QVERIFY(m_casa->isValid());
    QVERIFY(QDir(m_casa->path()).mkdir(QStringLiteral("run")));
    QCOMPARE(::chmod(QFile::encodeName(runtime()).constData(), 0700), 0);
    // The client finds the socket by the same rule as the bridge.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime()));
    qputenv("TMPDIR", QFile::encodeName(m_casa->path()));
    QLocale::setDefault(QLocale::c());
}

void TestFreeCAD::cleanup() {
    qputenv("XDG_RUNTIME_DIR", m_xdg);
    qputenv("TMPDIR", m_tmp);
}

void TestFreeCAD::letture_data() {
    QTest::addColumn<QString>("scena");
    QTest::addColumn<bool>("modello");
    QTest::newRow("scatola 100 x 200 x 100") << "scatola" << true;
    QTest::newRow("scatola con un taglio") << "taglio" << true;
    QTest::newRow("corpo PartDesign") << "corpo" << true;
    QTest::newRow("scatola sciolta, poi un corpo") << "scatola_poi_corpo" << true;
    QTest::newRow("corpo, poi una scatola sciolta") << "corpo_poi_scatola" << true;
    QTest::newRow("due corpi consumati da un taglio") << "corpi_tagliati" << true;
    QTest::newRow("collegamento a un corpo di un altro documento") << "collegamento" << true;
    QTest::newRow("composto di 12.000 facce") << "grande" << true;
    QTest::newRow("nessun solido") << "senza_solido" << false;
    QTest::newRow("nessun documento") << "vuota" << false;
}

void TestFreeCAD::letture() {
    QFETCH(QString, scena);
    QFETCH(bool, modello);
    FreeCADInProva freecad(m_casa->path(), runtime(), scena);
    QVERIFY2(freecad.pronto(), freecad.uscita().constData());
    const QJsonObject attesi = freecad.attesi();
    QCOMPARE(attesi.contains(QLatin1String("volume")), modello);

    cad::AutomazioneFreeCAD cad;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    const double v = LeggiVolume(cad, messaggi);
    const double s = LeggiSuperficie(cad, messaggi);

    // FreeCAD's own figures, in mm3 and mm2, in the sheet's units.
    const double attesoV = attesi.value(QLatin1String("volume")).toDouble() / 1e6;
    const double attesoS = attesi.value(QLatin1String("area")).toDouble() / 1e4 * 0.6;
    QVERIFY2(vicino(v, attesoV),
             qPrintable(QStringLiteral("%1 invece di %2").arg(v, 0, 'g', 17).arg(attesoV)));
    QVERIFY2(vicino(s, attesoS),
             qPrintable(QStringLiteral("%1 invece di %2").arg(s, 0, 'g', 17).arg(attesoS)));
    QVERIFY(modello ? v > 0 && s > 0 : v == 0 && s == 0);

    // A clean stop takes the socket away.
    freecad.ferma();
    QVERIFY(!QFile::exists(socket()));
}

// The first model is the first result in the document's creation order that holds a solid
// and that no other feature consumes, whatever its kind. Each case's figures are what the
// machining sheet shows for the one model FreeCAD's tree presents as the part.
void TestFreeCAD::figure_data() {
    QTest::addColumn<QString>("scena");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("superficie");
    QTest::newRow("scatola 100 x 200 x 100") << "scatola"
                                             << "2"
                                             << "6";
    // A loose 100 x 200 x 100 box, then a 100 mm cube body: the box.
    QTest::newRow("scatola sciolta, poi un corpo: la scatola") << "scatola_poi_corpo"
                                                               << "2"
                                                               << "6";
    // The same made the other way round: the cube body.
    QTest::newRow("corpo, poi una scatola sciolta: il corpo") << "corpo_poi_scatola"
                                                              << "1"
                                                              << "3.6";
    // Two bodies consumed by a Part Cut: FreeCAD's tree shows only the Cut, 750,000 mm3
    // and 75,000 mm2.
    QTest::newRow("due corpi consumati da un taglio: il taglio") << "corpi_tagliati"
                                                                 << "0.75"
                                                                 << "4.5";
    // The Link, made before a loose 10 mm cube, has its target's shape: a 100 x 200 x 100 body.
    QTest::newRow("collegamento: la forma collegata") << "collegamento"
                                                      << "2"
                                                      << "6";
}

void TestFreeCAD::figure() {
    QFETCH(QString, scena);
    QFETCH(QString, volume);
    QFETCH(QString, superficie);
    FreeCADInProva freecad(m_casa->path(), runtime(), scena);
    QVERIFY2(freecad.pronto(), freecad.uscita().constData());
    cad::AutomazioneFreeCAD cad;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    // What the machining sheet shows.
    QCOMPARE(Numeri::mostra(LeggiVolume(cad, messaggi)), std::optional(volume));
    QCOMPARE(Numeri::mostra(LeggiSuperficie(cad, messaggi)), std::optional(superficie));
}

namespace {

// The FreeCAD chain, with FreeCAD killed at a chosen step of the reading: after the body is
// had (before the volume) or after the faces are counted (before any face is read).
class CatenaCheUccide : public cad::Automazione {
public:
    CatenaCheUccide(cad::Automazione& vera, std::function<void()> uccidi, QString passo)
        : m_vera(vera), m_uccidi(std::move(uccidi)), m_passo(std::move(passo)) {}
    QString applicazione() const override { return m_vera.applicazione(); }
    std::optional<cad::Oggetto> collega() override { return m_vera.collega(); }
    std::optional<cad::Oggetto> documentoAttivo(cad::Oggetto a) override { return m_vera.documentoAttivo(a); }
    std::optional<cad::Oggetto> modelli(cad::Oggetto d, qint16 i) override { return m_vera.modelli(d, i); }
    std::optional<cad::Oggetto> corpo(cad::Oggetto m) override { return m_vera.corpo(m); }
    std::optional<double> volume(cad::Oggetto c) override {
        colpisci(QStringLiteral("volume"));
        return m_vera.volume(c);
    }
    std::optional<cad::Oggetto> facce(cad::Oggetto c, qint16 a) override { return m_vera.facce(c, a); }
    std::optional<qint32> conta(cad::Oggetto f) override { return m_vera.conta(f); }
    std::optional<cad::Oggetto> faccia(cad::Oggetto f, qint32 i) override { return m_vera.faccia(f, i); }
    std::optional<double> area(cad::Oggetto f) override { return m_vera.area(f); }
    std::vector<std::optional<double>> aree(cad::Oggetto f, qint32 n) override {
        colpisci(QStringLiteral("aree"));
        return m_vera.aree(f, n);
    }
    void rilascia(cad::Oggetto o) override { m_vera.rilascia(o); }
    bool persa() const override { return m_vera.persa(); }

private:
    void colpisci(const QString& passo) {
        if (passo == m_passo)
            m_uccidi();
    }
    cad::Automazione& m_vera;
    std::function<void()> m_uccidi;
    QString m_passo;
};

// Resident memory of a process, in KiB; -1 when unknown.
qint64 memoria(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& riga : f.readAll().split('\n')) {
        if (riga.startsWith("VmRSS:"))
            return riga.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

void TestFreeCAD::persoDuranteLaLettura_data() {
    QTest::addColumn<QString>("passo");
    QTest::newRow("prima del volume") << "volume";
    QTest::newRow("prima delle 12.000 facce") << "aree";
}

void TestFreeCAD::persoDuranteLaLettura() {
    QFETCH(QString, passo);
    FreeCADInProva freecad(m_casa->path(), runtime(), QStringLiteral("grande"));
    QVERIFY2(freecad.pronto(), freecad.uscita().constData());
    cad::AutomazioneFreeCAD vera;
    CatenaCheUccide cad(
        vera, [&] { freecad.uccidi(); }, passo);
    FintiMessaggi messaggi;
    // A FreeCAD lost half-way is a FreeCAD that is not there: its message and 0, never the
    // part of the reading done before the loss.
    const double letto =
        passo == QLatin1String("volume") ? LeggiVolume(cad, messaggi) : LeggiSuperficie(cad, messaggi);
    QCOMPARE(letto, 0.0);
    QCOMPARE(messaggi.prendi(), QStringList{Messaggio});
    QVERIFY(vera.persa());
}

void TestFreeCAD::rigaTroppoLunga() {
    FreeCADInProva freecad(m_casa->path(), runtime(), QStringLiteral("scatola"));
    QVERIFY2(freecad.pronto(), freecad.uscita().constData());
    QLocalSocket presa;
    presa.connectToServer(socket());
    QVERIFY(presa.waitForConnected(10000));
    // A whole line, ended, but longer than any request of ours: the bridge hangs up.
    presa.write(R"({"id":1,"op":"collega","x":")" + QByteArray(70 * 1024, 'a') + "\"}\n");
    presa.flush();
    QVERIFY(presa.waitForDisconnected(30000));
    QVERIFY(!presa.canReadLine());
    // The bridge itself serves on.
    cad::AutomazioneFreeCAD cad;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    QCOMPARE(LeggiVolume(cad, messaggi), 2.0);
}

void TestFreeCAD::clienteCheNonLegge() {
    FreeCADInProva freecad(m_casa->path(), runtime(), QStringLiteral("scatola"));
    QVERIFY2(freecad.pronto(), freecad.uscita().constData());
    const qint64 prima = memoria(freecad.pid());
    QVERIFY(prima > 0);
    // 8 MiB of empty lines, each one a failed answer, none of them ever read.
    QLocalSocket presa;
    presa.connectToServer(socket());
    QVERIFY(presa.waitForConnected(10000));
    const QByteArray vuote(1024 * 1024, '\n');
    for (int i = 0; i < 8; ++i)
        presa.write(vuote);
    // Qt pushes as much as the bridge takes, while the reading below goes on beside it.
    for (int i = 0; i < 100 && presa.bytesToWrite() > 0; ++i) {
        presa.waitForBytesWritten(50);
        QTest::qWait(10);
    }
    cad::AutomazioneFreeCAD cad;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    QCOMPARE(LeggiVolume(cad, messaggi), 2.0);
    QCOMPARE(LeggiSuperficie(cad, messaggi), 6.0);
    // The answers waiting for that client stay within a few MiB: FreeCAD has not grown by
    // the hundreds of MiB that 8 million answers would take.
    const qint64 dopo = memoria(freecad.pid());
    QVERIFY2(dopo - prima < 64 * 1024, qPrintable(QStringLiteral("%1 KiB -> %2 KiB").arg(prima).arg(dopo)));
    QVERIFY(presa.state() == QLocalSocket::ConnectedState);
}

void TestFreeCAD::nessunFreeCAD() {
    cad::AutomazioneFreeCAD cad;
    FintiMessaggi messaggi;
    QCOMPARE(LeggiVolume(cad, messaggi), 0.0);
    QCOMPARE(LeggiSuperficie(cad, messaggi), 0.0);
    QCOMPARE(messaggi.testi(), (QStringList{Messaggio, Messaggio}));
}

void TestFreeCAD::socketRimastoDaUnCrash() {
    {
        FreeCADInProva freecad(m_casa->path(), runtime(), QStringLiteral("scatola"));
        QVERIFY2(freecad.pronto(), freecad.uscita().constData());
        freecad.uccidi();
    }
    QVERIFY(QFile::exists(socket()));
    cad::AutomazioneFreeCAD cad;
    FintiMessaggi messaggi;
    QCOMPARE(LeggiVolume(cad, messaggi), 0.0);
    QCOMPARE(messaggi.prendi(), QStringList{Messaggio});

    // The next FreeCAD finds nobody behind the old socket and takes its place.
    FreeCADInProva freecad(m_casa->path(), runtime(), QStringLiteral("scatola"));
    QVERIFY2(freecad.pronto(), freecad.uscita().constData());
    messaggi.permettiAvvisi(false);
    QCOMPARE(LeggiVolume(cad, messaggi), 2.0);
}

void TestFreeCAD::unSoloPonte() {
    FreeCADInProva primo(m_casa->path(), runtime(), QStringLiteral("scatola"));
    QVERIFY2(primo.pronto(), primo.uscita().constData());
    // A second FreeCAD leaves the live bridge alone and does not serve.
    FreeCADInProva secondo(m_casa->path(), runtime(), QStringLiteral("taglio"));
    QVERIFY(!secondo.pronto());
    QCOMPARE(secondo.finito(), 1);
    QVERIFY(secondo.uscita().contains("un altro ponte"));

    cad::AutomazioneFreeCAD cad;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    QCOMPARE(LeggiVolume(cad, messaggi), 2.0);
}

void TestFreeCAD::cartellaDelSocket_data() {
    QTest::addColumn<bool>("conRuntime");
    QTest::newRow("cartella di runtime") << true;
    QTest::newRow("cartella privata in TMPDIR") << false;
}

void TestFreeCAD::cartellaDelSocket() {
    QFETCH(bool, conRuntime);
    const QString cartella =
        conRuntime ? runtime() : m_casa->path() + QStringLiteral("/offertix-%1").arg(::geteuid());
    if (!conRuntime)
        qunsetenv("XDG_RUNTIME_DIR");
    FreeCADInProva freecad(m_casa->path(), conRuntime ? runtime() : QString(), QStringLiteral("scatola"));
    QVERIFY2(freecad.pronto(), freecad.uscita().constData());

    const QString presa = cartella + QStringLiteral("/offertix-freecad");
    QCOMPARE(cad::AutomazioneFreeCAD::percorsoSocket(), std::optional(presa));
    // Only the owner may reach the socket: its folder is closed to others, and so is the file.
    QCOMPARE(modo(cartella), 0700);
    QVERIFY(modo(presa) >= 0);
    QCOMPARE(modo(presa) & 077, 0);

    cad::AutomazioneFreeCAD cad;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    QCOMPARE(LeggiVolume(cad, messaggi), 2.0);
}

void TestFreeCAD::richiesteSbagliate() {
    FreeCADInProva freecad(m_casa->path(), runtime(), QStringLiteral("scatola"));
    QVERIFY2(freecad.pronto(), freecad.uscita().constData());

    QLocalSocket a, b;
    a.connectToServer(socket());
    b.connectToServer(socket());
    QVERIFY(a.waitForConnected(10000) && b.waitForConnected(10000));
    const QJsonObject app = risposta(a, R"({"id":1,"op":"collega"})");
    QVERIFY(app.value(QLatin1String("ok")).toBool());
    const qint64 h = app.value(QLatin1String("oggetto")).toInteger();
    const QByteArray conH = QByteArray::number(h);

    // Each fault is one failed answer with the request's id; the connection carries on.
    const QList<QPair<QByteArray, QJsonValue>> sbagliate{
        {R"({"id":2,"op":"esegui","codice":"import os"})", 2},
        {"non sono json", QJsonValue::Null},
        {R"({"id":3,"op":"area","oggetto":)" + conH + "}", 3},
        {R"({"id":4,"op":"documentoAttivo"})", 4},
        {R"({"id":5,"op":"rilascia","oggetto":987654})", 5},
        {R"({"id":6,"op":"modelli","oggetto":)" + conH + R"(,"indice":1})", 6},
    };
    for (const auto& [riga, id] : sbagliate) {
        const QJsonObject r = risposta(a, riga);
        QVERIFY2(!r.value(QLatin1String("ok")).toBool(true), riga.constData());
        QCOMPARE(r.value(QLatin1String("id")), id);
        QVERIFY(!r.value(QLatin1String("errore")).toString().isEmpty());
    }
    // Handles belong to their connection.
    QVERIFY(!risposta(b, R"({"id":1,"op":"documentoAttivo","oggetto":)" + conH + "}")
                 .value(QLatin1String("ok"))
                 .toBool(true));
    QVERIFY(risposta(a, R"({"id":7,"op":"documentoAttivo","oggetto":)" + conH + "}")
                .value(QLatin1String("ok"))
                .toBool());
}

// A run of faces on the real bridge: a run inside the body answers every face's area, one that
// starts before the first face or goes past the last answers each missing face as such and
// still measures the faces that are there.
void TestFreeCAD::areeDiUnaCorsa() {
    FreeCADInProva freecad(m_casa->path(), runtime(), QStringLiteral("scatola"));
    QVERIFY2(freecad.pronto(), freecad.uscita().constData());
    QLocalSocket presa;
    presa.connectToServer(socket());
    QVERIFY(presa.waitForConnected(10000));
    qint64 id = 0;
    const auto chiedi = [&](const QByteArray& op, const QByteArray& resto) {
        const QJsonObject r =
            risposta(presa, "{\"id\":" + QByteArray::number(++id) + ",\"op\":\"" + op + "\"" + resto + "}");
        if (r.value(QLatin1String("id")).toInteger() != id || !r.value(QLatin1String("ok")).toBool())
            qWarning() << op << resto << r;
        return r;
    };
    const auto di = [](const QJsonObject& r) {
        return ",\"oggetto\":" + QByteArray::number(r.value(QLatin1String("oggetto")).toInteger());
    };
    const QJsonObject app = chiedi("collega", {});
    const QJsonObject doc = chiedi("documentoAttivo", di(app));
    const QJsonObject modello = chiedi("modelli", di(doc) + ",\"indice\":1");
    const QJsonObject corpo = chiedi("corpo", di(modello));
    const QJsonObject facce = chiedi("facce", di(corpo) + ",\"argomento\":1");
    QCOMPARE(chiedi("conta", di(facce)).value(QLatin1String("valore")).toInteger(), 6);
    const auto aree = [&](int da, int quante) {
        return chiedi("aree", di(facce) + ",\"da\":" + QByteArray::number(da) +
                                  ",\"quante\":" + QByteArray::number(quante))
            .value(QLatin1String("aree"))
            .toArray();
    };

    // The box of 100 x 200 x 100 mm: two faces each of 0.01, 0.02 and 0.02 m2.
    const QJsonArray tutte = aree(1, 6);
    QCOMPARE(tutte.size(), 6);
    double somma = 0;
    for (const QJsonValue a : tutte) {
        QVERIFY2(a.isDouble(), QJsonDocument(tutte).toJson().constData());
        QVERIFY(vicino(a.toDouble(), 0.01) || vicino(a.toDouble(), 0.02));
        somma += a.toDouble();
    }
    QVERIFY(vicino(somma, 0.1));

    struct Caso {
        int da, quante;
    };
    for (const Caso c : {Caso{5, 4}, Caso{0, 3}, Caso{7, 2}}) {
        const QJsonArray corsa = aree(c.da, c.quante);
        QCOMPARE(corsa.size(), c.quante);
        for (int i = 0; i < c.quante; ++i) {
            const int indice = c.da + i;
            if (indice >= 1 && indice <= 6) {
                QCOMPARE(corsa.at(i), tutte.at(indice - 1));
            } else {
                const QJsonObject o = corsa.at(i).toObject();
                QCOMPARE(o.value(QLatin1String("passo")).toString(), QStringLiteral("faccia"));
                QCOMPARE(o.value(QLatin1String("errore")).toString(),
                         QStringLiteral("nessuna faccia %1").arg(indice));
            }
        }
    }
}

// What the machining sheet reads is what the user sees in FreeCAD: the visible solids before
// hidden ones, a choice when several show, a message and nothing written when there is no
// solid or no document. Figures by hand: a 10 x 20 x 30 body is 6,000 mm3 and 2,200 mm2,
// scaled 2x 48,000 mm3 and 8,800 mm2. FreeCAD's selection exists only in its GUI, which
// freecadcmd has not: it is not reached here.
// The bridge remembers a body's volume between readings; a body edited in FreeCAD is a new
// one, read afresh, volume and surface alike.
void TestFreeCAD::letturaDopoUnaModifica() {
    FreeCADInProva freecad(m_casa->path(), runtime(), QStringLiteral("modificata"));
    QVERIFY2(freecad.pronto(), freecad.uscita().constData());
    cad::AutomazioneFreeCAD cad;
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);
    QVERIFY(vicino(LeggiVolume(cad, messaggi), 2));
    QVERIFY(vicino(LeggiSuperficie(cad, messaggi), 10 * 0.6));

    const QString attesi = freecad.percorsoAttesi();
    QFile cambia(attesi + QStringLiteral(".cambia"));
    QVERIFY(cambia.open(QIODevice::WriteOnly));
    cambia.close();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(attesi + QStringLiteral(".cambiata")), 30000);

    const double v = LeggiVolume(cad, messaggi);
    QVERIFY2(vicino(v, 4), qPrintable(QString::number(v, 'g', 17)));
    const double s = LeggiSuperficie(cad, messaggi);
    QVERIFY2(vicino(s, 16 * 0.6), qPrintable(QString::number(s, 'g', 17)));
}

void TestFreeCAD::cosaVedeUtente_data() {
    QTest::addColumn<QString>("scena");
    QTest::addColumn<int>("risposta"); // the line the user takes; -1 cancels
    QTest::addColumn<QStringList>("offerti");
    QTest::addColumn<QString>("volume"); // empty: nothing written
    QTest::addColumn<QString>("superficie");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("corpo nascosto, collegamento visibile scalato 2x")
        << "nascosto_e_collegamento" << 0 << QStringList{} << "0.048"
        << "0.528"
        << "";
    QTest::newRow("due corpi visibili: il secondo")
        << "due_visibili" << 2 << QStringList{"Stampo", "Punzone"} << "0.001"
        << "0.036"
        << "";
    QTest::newRow("due corpi visibili: tutti insieme")
        << "due_visibili" << 0 << QStringList{"Stampo", "Punzone"} << "2.001"
        << "6.036"
        << "";
    QTest::newRow("due corpi visibili: annullato")
        << "due_visibili" << -1 << QStringList{"Stampo", "Punzone"} << ""
        << ""
        << "";
    QTest::newRow("tutti nascosti: tutti offerti")
        << "tutti_nascosti" << 1 << QStringList{"Primo", "Secondo"} << "2"
        << "6"
        << "";
    QTest::newRow("solido rovesciato") << "rovesciato" << 0 << QStringList{} << "2"
                                       << "6"
                                       << "";
    QTest::newRow("solo un piano") << "senza_solido" << 0 << QStringList{} << ""
                                   << ""
                                   << "Il documento attivo di FreeCAD non contiene un solido !";
    QTest::newRow("nessun documento") << "vuota" << 0 << QStringList{} << ""
                                      << ""
                                      << "FreeCAD non ha un documento attivo !";
}

void TestFreeCAD::cosaVedeUtente() {
    QFETCH(QString, scena);
    QFETCH(int, risposta);
    QFETCH(QStringList, offerti);
    QFETCH(QString, volume);
    QFETCH(QString, superficie);
    QFETCH(QString, messaggio);
    FreeCADInProva freecad(m_casa->path(), runtime(), scena);
    QVERIFY2(freecad.pronto(), freecad.uscita().constData());
    cad::AutomazioneFreeCAD cad;
    FintiMessaggi messaggi;
    SceltaFissa scelta;
    if (risposta >= 0)
        scelta.risposta = risposta;
    const auto v = LeggiVolume(cad, messaggi, scelta);
    const auto s = v ? LeggiSuperficie(cad, messaggi, scelta) : std::nullopt;
    QCOMPARE(scelta.offerti, offerti);
    QCOMPARE(scelta.chieste, offerti.isEmpty() ? 0 : 1);
    if (volume.isEmpty()) {
        QCOMPARE(v, std::nullopt);
    } else {
        QVERIFY(v && s);
        QCOMPARE(Numeri::mostra(*v), std::optional(volume));
        QCOMPARE(Numeri::mostra(*s), std::optional(superficie));
    }
    QCOMPARE(messaggi.testi(), messaggio.isEmpty() ? QStringList{} : QStringList{messaggio});
}

// In FreeCAD's GUI, on a virtual display of its own: of two visible bodies, the one whose face
// is selected in the view is read, and nobody is asked.
void TestFreeCAD::selezioneNellaGui() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString gui = QStandardPaths::findExecutable(QStringLiteral("freecad"));
    QVERIFY2(!xvfb.isEmpty() && !gui.isEmpty(), "Xvfb and freecad are installed by scripts/offertix.sh");
    // The display: the first free one, as Xvfb itself tells it on a pipe.
    QProcess schermo;
    int fd[2];
    QCOMPARE(::pipe(fd), 0);
    schermo.setChildProcessModifier([fd] { ::close(fd[0]); });
    schermo.start(xvfb, {QStringLiteral("-displayfd"), QString::number(fd[1]), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
    ::close(fd[1]);
    QVERIFY(schermo.waitForStarted());
    QByteArray numero;
    char c = 0;
    while (::read(fd[0], &c, 1) == 1 && c != '\n')
        numero += c;
    ::close(fd[0]);
    const auto fine = qScopeGuard([&] {
        schermo.terminate();
        schermo.waitForFinished(10000);
    });
    QVERIFY2(!numero.isEmpty(), "Xvfb did not start");

    const QString attesi = m_casa->filePath(QStringLiteral("attesi-gui.json"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_casa->path());
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    env.insert(QStringLiteral("TMPDIR"), m_casa->path());
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(numero));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    env.insert(QStringLiteral("OFFERTIX_PONTE"), QStringLiteral(OFFERTIX_PONTE));
    env.insert(QStringLiteral("OFFERTIX_ATTESI"), attesi);
    QProcess freecad;
    freecad.setProcessEnvironment(env);
    freecad.setProcessChannelMode(QProcess::MergedChannels);
    freecad.setWorkingDirectory(m_casa->path());
    freecad.start(gui, {QFileInfo(QStringLiteral(OFFERTIX_SELEZIONE_PY)).absoluteFilePath()});
    const auto ferma = qScopeGuard([&] {
        if (freecad.state() != QProcess::NotRunning) {
            freecad.kill();
            freecad.waitForFinished(30000);
        }
    });
    for (int i = 0; i < 6000 && !QFile::exists(attesi) && freecad.state() != QProcess::NotRunning; ++i)
        QTest::qWait(20);
    QVERIFY2(QFile::exists(attesi), freecad.readAll().constData());

    cad::AutomazioneFreeCAD cad;
    FintiMessaggi messaggi;
    SceltaFissa scelta;
    const auto v = LeggiVolume(cad, messaggi, scelta);
    const auto s = LeggiSuperficie(cad, messaggi, scelta);
    QCOMPARE(scelta.chieste, 0);
    QVERIFY(v && s);
    QCOMPARE(Numeri::mostra(*v), std::optional(QStringLiteral("0.001")));
    QCOMPARE(Numeri::mostra(*s), std::optional(QStringLiteral("0.036")));
    QCOMPARE(messaggi.testi(), QStringList{});
}

QTEST_MAIN(TestFreeCAD)
#include "test_freecad.moc"

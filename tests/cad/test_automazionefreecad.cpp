// The FreeCAD client over a stand-in bridge: the readings through the real chain, the face
// requests sent ahead while each face keeps its own answer, every handle let go of and the
// connection closed after each reading, a bridge that drops or breaks the protocol, no
// bridge at all, and where the socket lives.

#include "cad/automazionefreecad.h"
#include "cad/letturecad.h"
#include "tests/cad/pontefinto.h"
#include "tests/support/fintimessaggi.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace offertix;
using Guasto = PonteFinto::Guasto;
using Aree = std::vector<std::optional<double>>;

Q_DECLARE_METATYPE(Aree)
Q_DECLARE_METATYPE(QSet<int>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QString Messaggio = QStringLiteral("FreeCAD deve essere attivo !");

QString testo(double v) {
    return QString::number(v, 'g', 17);
}

// A socket file that nobody listens on, as a crash leaves it.
bool socketMorto(const QString& percorso) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un indirizzo{};
    indirizzo.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(percorso);
    qstrncpy(indirizzo.sun_path, p.constData(), sizeof(indirizzo.sun_path));
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&indirizzo), sizeof(indirizzo)) == 0;
    ::close(fd);
    return ok;
}

} // namespace

class TestAutomazioneFreeCAD : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void letturaCompleta();
    void ogniFacciaLaSuaRisposta_data();
    void ogniFacciaLaSuaRisposta();
    void richiesteInAnticipo();
    void piuFacceDellaFinestra();
    void passiGuasti_data();
    void passiGuasti();
    void ponteCheSbaglia_data();
    void ponteCheSbaglia();
    void nessunPonte_data();
    void nessunPonte();
    void percorso_data();
    void percorso();

private:
    std::unique_ptr<QTemporaryDir> m_cartella;
    QString m_percorso;
    QByteArray m_xdg, m_tmp;
};

void TestAutomazioneFreeCAD::init() {
    m_cartella = std::make_unique<QTemporaryDir>();
    QVERIFY(m_cartella->isValid());
    m_percorso = m_cartella->filePath(QStringLiteral("ponte"));
    m_xdg = qgetenv("XDG_RUNTIME_DIR");
    m_tmp = qgetenv("TMPDIR");
}

void TestAutomazioneFreeCAD::cleanup() {
    qputenv("XDG_RUNTIME_DIR", m_xdg);
    qputenv("TMPDIR", m_tmp);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestAutomazioneFreeCAD::letturaCompleta() {
    PonteFinto ponte(m_percorso);
    QVERIFY(ponte.inAscolto());
    ponte.areeM2 = {0.01, 0.02, 0.03};
    cad::AutomazioneFreeCAD cad(m_percorso);
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);

    QCOMPARE(LeggiVolume(cad, messaggi), 2.0);
    QCOMPARE(ponte.richieste, (QStringList{"collega", "documentoAttivo", "modelli(1)", "corpo", "volume",
                                           "rilascia", "rilascia", "rilascia", "rilascia"}));
    // The connection ends with the reading, every handle let go of.
    QTRY_COMPARE(ponte.chiuse, 1);
    QCOMPARE(ponte.manigliePerse, 0);
    // Attaching is not under the hourglass; every later query is.
    QCOMPARE(ponte.puntatori.first(), QStringLiteral("normale"));
    QCOMPARE(ponte.puntatori.mid(1), QStringList(8, QStringLiteral("clessidra")));

    ponte.richieste.clear();
    const double s = LeggiSuperficie(cad, messaggi);
    QVERIFY2(s == 3.6, qPrintable(testo(s)));
    QCOMPARE(ponte.richieste.mid(0, 6),
             (QStringList{"collega", "documentoAttivo", "modelli(1)", "corpo", "facce(1)", "conta"}));
    // The three faces taken, measured and let go of in one request.
    QCOMPARE(ponte.richieste.mid(6, 1), QStringList{"aree(1,3)"});
    QCOMPARE(ponte.facceChieste, 3);
    QCOMPARE(ponte.richieste.mid(7), QStringList(5, QStringLiteral("rilascia")));
    QTRY_COMPARE(ponte.chiuse, 2);
    QCOMPARE(ponte.aperte, 2);
    QCOMPARE(ponte.manigliePerse, 0);
}

void TestAutomazioneFreeCAD::ogniFacciaLaSuaRisposta_data() {
    QTest::addColumn<Aree>("m2");
    QTest::addColumn<QSet<int>>("guaste");
    QTest::addColumn<double>("atteso");
    QTest::newRow("seconda di tre") << Aree{0.01, 0.02, 0.03} << QSet<int>{2} << 2.4;
    QTest::newRow("area della seconda") << Aree{0.01, std::nullopt, 0.03} << QSet<int>{} << 2.4;
    QTest::newRow("prima e ultima") << Aree{0.01, 0.02, 0.03, 0.04} << QSet<int>{1, 4} << 3.0;
    QTest::newRow("faccia e area") << Aree{0.01, 0.02, std::nullopt, 0.04} << QSet<int>{2} << 3.0;
    QTest::newRow("nessuna") << Aree{0.01, 0.02} << QSet<int>{1, 2} << 0.0;
    QTest::newRow("Count 0") << Aree{} << QSet<int>{} << 0.0;
}

void TestAutomazioneFreeCAD::ogniFacciaLaSuaRisposta() {
    QFETCH(Aree, m2);
    QFETCH(QSet<int>, guaste);
    QFETCH(double, atteso);
    PonteFinto ponte(m_percorso);
    ponte.areeM2 = m2;
    ponte.facceGuaste = guaste;
    cad::AutomazioneFreeCAD cad(m_percorso);
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);

    const double s = LeggiSuperficie(cad, messaggi);
    QVERIFY2(s == atteso, qPrintable(testo(s)));
    // Only the faces obtained are asked their area.
    QCOMPARE(ponte.areeChieste, qsizetype(m2.size()) - guaste.size());
    QTRY_COMPARE(ponte.chiuse, 1);
    QCOMPARE(ponte.manigliePerse, 0);
}

void TestAutomazioneFreeCAD::richiesteInAnticipo() {
    PonteFinto ponte(m_percorso);
    const qsizetype n = cad::AutomazioneFreeCAD::areePerRichiesta * 4;
    ponte.areeM2 = Aree(size_t(n), 0.25);
    cad::AutomazioneFreeCAD cad(m_percorso);
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);

    QCOMPARE(LeggiSuperficie(cad, messaggi), n * 25 * 60 / 100.0);
    // One request at a time would never let the bridge read two together.
    QVERIFY2(ponte.massimoLettoInsieme > 1, qPrintable(QString::number(ponte.massimoLettoInsieme)));
    QTRY_COMPARE(ponte.chiuse, 1);
    QCOMPARE(ponte.manigliePerse, 0);
}

void TestAutomazioneFreeCAD::piuFacceDellaFinestra() {
    const qsizetype n =
        cad::AutomazioneFreeCAD::finestra * cad::AutomazioneFreeCAD::areePerRichiesta * 2 + 10;
    PonteFinto ponte(m_percorso);
    ponte.areeM2 = Aree(size_t(n), 0.25);
    ponte.areeM2[size_t(n - 1)] = 0.5;
    cad::AutomazioneFreeCAD cad(m_percorso);
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);

    QCOMPARE(LeggiSuperficie(cad, messaggi), ((n - 1) * 25 + 50) * 60 / 100.0);
    QVERIFY(ponte.massimoLettoInsieme <= cad::AutomazioneFreeCAD::finestra);
    QCOMPARE(ponte.areeChieste, n);
    QCOMPARE(ponte.richieste.count(QStringLiteral("aree(%1,10)").arg(n - 9)), 1);
    QTRY_COMPARE(ponte.chiuse, 1);
    QCOMPARE(ponte.manigliePerse, 0);
}

void TestAutomazioneFreeCAD::passiGuasti_data() {
    QTest::addColumn<bool>("documento");
    QTest::addColumn<bool>("volume");
    QTest::addColumn<double>("attesoVolume");
    QTest::addColumn<double>("attesoSuperficie");
    QTest::newRow("nessun documento") << false << true << 0.0 << 0.0;
    QTest::newRow("volume guasto") << true << false << 0.0 << 3.6;
    QTest::newRow("tutto bene") << true << true << 2.0 << 3.6;
}

void TestAutomazioneFreeCAD::passiGuasti() {
    QFETCH(bool, documento);
    QFETCH(bool, volume);
    QFETCH(double, attesoVolume);
    QFETCH(double, attesoSuperficie);
    PonteFinto ponte(m_percorso);
    ponte.documento = documento;
    ponte.volumeM3 = volume ? std::optional(0.002) : std::nullopt;
    ponte.areeM2 = {0.01, 0.02, 0.03};
    cad::AutomazioneFreeCAD cad(m_percorso);
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(false);

    QCOMPARE(LeggiVolume(cad, messaggi), attesoVolume);
    QCOMPARE(LeggiSuperficie(cad, messaggi), attesoSuperficie);
    QTRY_COMPARE(ponte.chiuse, 2);
    QCOMPARE(ponte.manigliePerse, 0);
}

void TestAutomazioneFreeCAD::ponteCheSbaglia_data() {
    QTest::addColumn<Guasto>("guasto");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("volta");
    QTest::addColumn<double>("attesoVolume");
    QTest::addColumn<double>("attesoSuperficie");
    QTest::addColumn<bool>("avviso");
    // Faces of 0.01, 0.02 and 0.03 m2. A bridge lost after the attach, or that breaks the
    // protocol, loses the whole reading: the attach message and 0, never the faces answered
    // before the fault; after a broken answer nothing more is asked on that connection. A
    // link that drops while letting go has lost nothing read.
    QTest::newRow("cade al documento") << Guasto::Cade << "documentoAttivo" << 1 << 0.0 << 3.6 << true;
    QTest::newRow("cade al volume") << Guasto::Cade << "volume" << 1 << 0.0 << 3.6 << true;
    QTest::newRow("cade alle aree") << Guasto::Cade << "aree" << 1 << 2.0 << 0.0 << true;
    QTest::newRow("cade al rilascio") << Guasto::Cade << "rilascia" << 1 << 2.0 << 3.6 << false;
    QTest::newRow("cade al collegamento") << Guasto::Cade << "collega" << 1 << 0.0 << 3.6 << true;
    QTest::newRow("fuori turno al corpo") << Guasto::IdSbagliato << "corpo" << 1 << 0.0 << 3.6 << true;
    QTest::newRow("fuori turno alle aree") << Guasto::IdSbagliato << "aree" << 1 << 2.0 << 0.0 << true;
    QTest::newRow("riga guasta al volume") << Guasto::RigaGuasta << "volume" << 1 << 0.0 << 3.6 << true;
    QTest::newRow("riga guasta alle aree") << Guasto::RigaGuasta << "aree" << 1 << 2.0 << 0.0 << true;
    QTest::newRow("risposta in più al modello")
        << Guasto::RispostaInPiu << "modelli" << 1 << 0.0 << 3.6 << true;
    QTest::newRow("riga senza fine al volume")
        << Guasto::RigaSenzaFine << "volume" << 1 << 0.0 << 3.6 << true;
}

void TestAutomazioneFreeCAD::ponteCheSbaglia() {
    QFETCH(Guasto, guasto);
    QFETCH(QString, op);
    QFETCH(int, volta);
    QFETCH(double, attesoVolume);
    QFETCH(double, attesoSuperficie);
    QFETCH(bool, avviso);
    PonteFinto ponte(m_percorso);
    ponte.areeM2 = {0.01, 0.02, 0.03};
    cad::AutomazioneFreeCAD cad(m_percorso);
    FintiMessaggi messaggi;
    messaggi.permettiAvvisi(avviso);

    // The fault strikes the first reading that reaches it; the other reading is sound, since
    // each reading attaches anew.
    ponte.guasto = guasto;
    ponte.guastoOp = op;
    ponte.guastoVolta = volta;
    const double v = LeggiVolume(cad, messaggi);
    const double s = LeggiSuperficie(cad, messaggi);
    QVERIFY2(v == attesoVolume, qPrintable(testo(v)));
    QVERIFY2(s == attesoSuperficie, qPrintable(testo(s)));
    QCOMPARE(messaggi.testi(), avviso ? QStringList{Messaggio} : QStringList{});
    QTRY_COMPARE(ponte.chiuse, ponte.aperte);
}

void TestAutomazioneFreeCAD::nessunPonte_data() {
    QTest::addColumn<bool>("socketRimasto");
    QTest::newRow("nessun socket") << false;
    QTest::newRow("socket rimasto da un crash") << true;
}

void TestAutomazioneFreeCAD::nessunPonte() {
    QFETCH(bool, socketRimasto);
    if (socketRimasto)
        QVERIFY(socketMorto(m_percorso));
    cad::AutomazioneFreeCAD cad(m_percorso);
    FintiMessaggi messaggi;
    QCOMPARE(LeggiVolume(cad, messaggi), 0.0);
    QCOMPARE(LeggiSuperficie(cad, messaggi), 0.0);
    QCOMPARE(messaggi.testi(), (QStringList{Messaggio, Messaggio}));
    QCOMPARE(cad.applicazione(), QStringLiteral("FreeCAD"));
    // A failed attach holds nothing: the next one fails the same way.
    QVERIFY(!cad.collega());
}

void TestAutomazioneFreeCAD::percorso_data() {
    QTest::addColumn<QString>("xdg");     // relative to the temporary folder; "-" unset
    QTest::addColumn<int>("modoXdg");     // its mode
    QTest::addColumn<QString>("tmp");     // TMPDIR likewise
    QTest::addColumn<int>("modoPrivata"); // mode of an existing offertix-<uid>; 0 none
    QTest::addColumn<QString>("atteso");  // relative to the temporary folder; "" none
    const QString privata = QStringLiteral("t/offertix-%1/offertix-freecad").arg(::geteuid());
    QTest::newRow("runtime privato") << "run" << 0700 << "t" << 0 << "run/offertix-freecad";
    QTest::newRow("runtime altrui") << "run" << 0755 << "t" << 0 << privata;
    QTest::newRow("runtime assente") << "-" << 0 << "t" << 0 << privata;
    QTest::newRow("cartella privata") << "-" << 0 << "t" << 0700 << privata;
    QTest::newRow("cartella aperta ad altri") << "-" << 0 << "t" << 0777 << "";
}

void TestAutomazioneFreeCAD::percorso() {
    QFETCH(QString, xdg);
    QFETCH(int, modoXdg);
    QFETCH(QString, tmp);
    QFETCH(int, modoPrivata);
    QFETCH(QString, atteso);
    const QDir base(m_cartella->path());
    if (xdg == QLatin1String("-")) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        QVERIFY(base.mkdir(xdg));
        QCOMPARE(::chmod(QFile::encodeName(base.filePath(xdg)).constData(), mode_t(modoXdg)), 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base.filePath(xdg)));
    }
    QVERIFY(base.mkdir(tmp));
    qputenv("TMPDIR", QFile::encodeName(base.filePath(tmp) + u'/'));
    if (modoPrivata) {
        const QString p = base.filePath(tmp) + QStringLiteral("/offertix-%1").arg(::geteuid());
        QVERIFY(base.mkdir(p));
        QCOMPARE(::chmod(QFile::encodeName(p).constData(), mode_t(modoPrivata)), 0);
    }
    const auto percorso = cad::AutomazioneFreeCAD::percorsoSocket();
    QCOMPARE(percorso, atteso.isEmpty() ? std::nullopt : std::optional(base.filePath(atteso)));
}

QTEST_MAIN(TestAutomazioneFreeCAD)
#include "test_automazionefreecad.moc"

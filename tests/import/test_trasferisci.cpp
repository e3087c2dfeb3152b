// offertix-trasferisci's output: the summary alone through a pipe, as scripts read it; on a
// terminal also the table and the rows copied while it copies.

#include "store/archivio.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace offertix;

namespace {

constexpr int Modelli = 2500;

// What a program writes on a terminal of its own (a pseudo-terminal), and its exit status.
struct SuTerminale {
    QByteArray uscita;
    int stato = -1;
};

SuTerminale suTerminale(const QByteArray& programma, const QList<QByteArray>& argomenti) {
    SuTerminale r;
    int padrone = -1;
    const pid_t figlio = ::forkpty(&padrone, nullptr, nullptr, nullptr);
    if (figlio < 0)
        return r;
    if (figlio == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(programma.constData()));
        for (const QByteArray& a : argomenti)
            argv.push_back(const_cast<char*>(a.constData()));
        argv.push_back(nullptr);
        ::execv(programma.constData(), argv.data());
        ::_exit(127);
    }
    char blocco[4096];
    for (;;) {
        const ssize_t n = ::read(padrone, blocco, sizeof blocco);
        if (n > 0)
            r.uscita.append(blocco, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // EIO once the child closed the terminal
    }
    ::close(padrone);
    int stato = 0;
    if (::waitpid(figlio, &stato, 0) == figlio && WIFEXITED(stato))
        r.stato = WEXITSTATUS(stato);
    return r;
}

} // namespace

class TestTrasferisci : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void suUnaPipeSoloIlRiepilogo();
    void suUnTerminaleTabelleERighe();

private:
    QString arrivo();
    QTemporaryDir m_cartella;
    QString m_partenza;
    int m_arrivi = 0;
};

void TestTrasferisci::initTestCase() {
    QVERIFY(m_cartella.isValid());
    m_partenza = m_cartella.filePath(QStringLiteral("partenza.mdb"));
    auto a = Archivio::apri(m_partenza);
    QVERIFY2(a, qPrintable(a ? QString() : a.errore()));
    for (qint32 codice = 1; codice <= Modelli; ++codice)
        QVERIFY((*a)->salvaModello(Modello{codice, QStringLiteral("Stampo %1").arg(codice)}));
}

QString TestTrasferisci::arrivo() {
    return m_cartella.filePath(QStringLiteral("arrivo%1.mdb").arg(++m_arrivi));
}

void TestTrasferisci::suUnaPipeSoloIlRiepilogo() {
    QProcess p;
    const QString a = arrivo();
    p.start(QStringLiteral(OFFERTIX_TRASFERISCI), {m_partenza, a});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray uscita = p.readAllStandardOutput();
    QVERIFY2(!uscita.contains("Copia in corso") && !uscita.contains('\r') && !uscita.contains('\x1b'),
             uscita.constData());
    // Line by line the summary, nothing else.
    const QList<QByteArray> linee = uscita.split('\n');
    QVERIFY(linee.size() >= 3);
    QCOMPARE(linee[0], QByteArray("Modello: %1 righe").replace("%1", QByteArray::number(Modelli)));
    QCOMPARE(linee.last(), QByteArray());
    QVERIFY(linee[linee.size() - 2].startsWith("Trasferimento concluso: da "));
    for (int i = 1; i < linee.size() - 2; ++i)
        QVERIFY2(linee[i].endsWith(" righe") || linee[i].endsWith(" riga"), linee[i].constData());
}

void TestTrasferisci::suUnTerminaleTabelleERighe() {
    const SuTerminale t = suTerminale(QByteArrayLiteral(OFFERTIX_TRASFERISCI),
                                      {QFile::encodeName(m_partenza), QFile::encodeName(arrivo())});
    QCOMPARE(t.stato, 0);
    const QByteArray& u = t.uscita;
    // Each table as its copy begins, every thousand rows and at its end, on one line.
    for (const char* passo :
         {"tabella Modello: 0 righe", "tabella Modello: 1000 righe", "tabella Modello: 2000 righe",
          "tabella Modello: 2500 righe", "tabella Lavorazioni: 0 righe"})
        QVERIFY2(u.contains(QByteArray("\r\x1b[KCopia in corso, ") + passo), u.constData());
    QVERIFY2(u.indexOf("Modello: 1000 righe") < u.indexOf("Modello: 2000 righe"), u.constData());
    // The summary replaces the line once the copy is over (a terminal turns "\n" into "\r\n").
    const qsizetype riepilogo = u.indexOf("\r\x1b[KModello: 2500 righe\r\n");
    QVERIFY2(riepilogo > u.lastIndexOf("Copia in corso"), u.constData());
    QVERIFY(u.contains("Trasferimento concluso: da "));
}

QTEST_GUILESS_MAIN(TestTrasferisci)
#include "test_trasferisci.moc"

#include "cad/esecuzionelettore.h"

#include "cad/attesa.h"
#include "cad/avanzamento.h"
#include "core/sanitizzato.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace offertix::cad {

EsecuzioneLettore::EsecuzioneLettore(QString lettore, std::optional<std::chrono::milliseconds> limite,
                                     std::optional<quint64> memoria)
    : m_lettore(std::move(lettore)), m_limite(limite), m_memoria(memoria ? *memoria : memoriaPredefinita()),
      m_attesa(std::make_unique<Attesa>()) {}

EsecuzioneLettore::~EsecuzioneLettore() = default;

std::chrono::milliseconds EsecuzioneLettore::limitePer(qint64 byte) {
    // The limit is for a reader that hangs, never for a slow file: a sound 1 GB STEP takes
    // about three minutes, twice that on a busy machine; and the user can stop any reading.
    const auto limite = std::chrono::milliseconds(std::chrono::seconds(120)) +
                        std::chrono::milliseconds(std::max<qint64>(byte, 0) / (1024 * 1024) * 1000);
    return std::min<std::chrono::milliseconds>(limite, std::chrono::minutes(15));
}

quint64 EsecuzioneLettore::memoriaPredefinita() {
    // Half the machine: a file that needs more would drive the whole desktop into swap.
    QFile info(QStringLiteral("/proc/meminfo"));
    if (info.open(QIODevice::ReadOnly)) {
        for (const QByteArray& riga : info.readAll().split('\n')) {
            if (!riga.startsWith("MemTotal:"))
                continue;
            bool ok = false;
            const quint64 kb = riga.mid(9).trimmed().split(' ').value(0).toULongLong(&ok);
            if (ok && kb > 0)
                return kb * 1024 / 2;
        }
    }
    return quint64(4) << 30;
}

RispostaLettore EsecuzioneLettore::esegui(const QString& file, const QStringList& argomenti,
                                          const QByteArray& testata) {
    RispostaLettore risposta;
#ifdef OFFERTIX_SENZA_LETTORE_PARTI
    Q_UNUSED(file);
    Q_UNUSED(argomenti);
    Q_UNUSED(testata);
    risposta.errore = QStringLiteral("la lettura dei file di parti non è in questa versione del programma");
    return risposta;
#else
    QProcess lettore;
    lettore.setProgram(m_lettore);
    lettore.setArguments(argomenti + QStringList{file});
    lettore.setProcessChannelMode(QProcess::SeparateChannels);
    lettore.setStandardInputFile(QProcess::nullDevice());
#if defined(Q_OS_UNIX) && !defined(OFFERTIX_SANITIZZATO)
    // The limit is the reader's own, set between fork and exec: the program keeps its own.
    const rlim_t memoria = rlim_t(m_memoria);
    lettore.setChildProcessModifier([memoria] {
        const struct rlimit limite {memoria, memoria};
        ::setrlimit(RLIMIT_AS, &limite);
    });
#endif
    Attesa* attesa = m_attesa.get();
    bool scaduto = false;
    bool annullato = false;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&lettore, &QProcess::finished, attesa, [attesa] { attesa->termina(); });
    QObject::connect(&lettore, &QProcess::errorOccurred, attesa, [attesa](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            attesa->termina();
    });
    QObject::connect(&limite, &QTimer::timeout, attesa, [&] {
        scaduto = true;
        lettore.kill();
    });
    const auto durata = m_limite ? *m_limite : limitePer(QFileInfo(file).size());
    lettore.start();
    if (!lettore.waitForStarted(-1)) {
#ifdef Q_OS_LINUX
        // The reader comes in a package of its own, which the program's only recommends.
        if (!QFileInfo::exists(m_lettore)) {
            risposta.errore = QStringLiteral("il lettore dei file di parti non si avvia (installare il pacchetto "
                                             "offertix-parte)");
            return risposta;
        }
#endif
        risposta.errore = QStringLiteral("il lettore dei file di parti non si avvia (%1)").arg(m_lettore);
        return risposta;
    }
    limite.start(durata);
    if (m_avanzamento) {
        m_attesa->ammetti(m_avanzamento->ammessi());
        m_avanzamento->inizia(file, [&] {
            if (lettore.state() == QProcess::NotRunning)
                return;
            annullato = true;
            lettore.kill();
        });
    }
    while (lettore.state() != QProcess::NotRunning)
        m_attesa->attendi();
    limite.stop();
    if (m_avanzamento) {
        m_avanzamento->finisce();
        m_attesa->ammetti({});
    }
    if (annullato) {
        risposta.annullata = true;
        risposta.errore = QStringLiteral("lettura annullata");
        return risposta;
    }
    if (scaduto) {
        risposta.errore = QStringLiteral("la lettura ha superato il tempo massimo di %1 s")
                              .arg(std::chrono::duration_cast<std::chrono::seconds>(durata).count());
        return risposta;
    }
    const QByteArray uscita = lettore.readAllStandardOutput();
    const QList<QByteArray> righe = uscita.split('\n');
    if (righe.value(0) == testata && righe.value(1) == "memoria") {
        risposta.errore = QStringLiteral("la lettura ha superato il limite di memoria di %1 MB (metà della "
                                         "memoria del computer)")
                              .arg(m_memoria >> 20);
        return risposta;
    }
    if (lettore.exitStatus() != QProcess::NormalExit || righe.value(0) != testata) {
        risposta.errore = QStringLiteral("il file è danneggiato (il lettore si è interrotto)");
        return risposta;
    }
    if (righe.value(1).startsWith("errore ")) {
        risposta.errore = QString::fromUtf8(righe.value(1).mid(7));
        return risposta;
    }
    risposta.righe = righe;
    risposta.codice = lettore.exitCode();
    return risposta;
#endif
}

} // namespace offertix::cad

#include "cad/automazionefile.h"

#include "cad/attesa.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <charconv>
#include <cmath>
#include <limits>

namespace offertix::cad {

namespace {

// The chain's objects: fixed handles, since the file has one document and one first model.
enum : Oggetto { App = 1, Documento, Modello, Corpo, Facce, PrimaFaccia = 1000 };

std::optional<double> numero(QByteArrayView testo) {
    double x = 0;
    const auto [fine, ec] = std::from_chars(testo.data(), testo.data() + testo.size(), x);
    if (ec != std::errc() || fine != testo.data() + testo.size() || !std::isfinite(x))
        return std::nullopt;
    return x;
}

} // namespace

AutomazioneFile::AutomazioneFile(QString file, QString lettore,
                                 std::optional<std::chrono::milliseconds> limite)
    : m_file(std::move(file)), m_lettore(std::move(lettore)), m_limite(limite),
      m_attesa(std::make_unique<Attesa>()) {}

AutomazioneFile::~AutomazioneFile() = default;

std::chrono::milliseconds AutomazioneFile::limitePer(qint64 byte) {
    // A sound 50 MB STEP of 100,000 faces takes a minute and a half on an idle machine and
    // twice that on a busy one: the limit is for a reader that hangs, never for a slow file.
    return std::chrono::seconds(120) + std::chrono::milliseconds(std::max<qint64>(byte, 0) / 200);
}

QString AutomazioneFile::applicazione() const {
    return QFileInfo(m_file).fileName();
}

QString AutomazioneFile::avvisoCollegamento() {
    if (m_avvisato)
        return {};
    m_avvisato = true;
    return QStringLiteral("Impossibile leggere il file %1: %2 !").arg(QFileInfo(m_file).fileName(), m_errore);
}

std::optional<Oggetto> AutomazioneFile::collega() {
    if (!m_letto)
        leggi();
    if (!m_errore.isEmpty())
        return std::nullopt;
    return App;
}

void AutomazioneFile::leggi() {
    m_letto = true;
#ifdef OFFERTIX_SENZA_LETTORE_PARTI
    m_errore = QStringLiteral("la lettura dei file di parti non è in questa versione del programma");
    return;
#endif
    QProcess lettore;
    lettore.setProgram(m_lettore);
    lettore.setArguments({m_file});
    lettore.setProcessChannelMode(QProcess::SeparateChannels);
    lettore.setStandardInputFile(QProcess::nullDevice());
    Attesa* attesa = m_attesa.get();
    bool scaduto = false;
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
    const auto durata = m_limite ? *m_limite : limitePer(QFileInfo(m_file).size());
    lettore.start();
    if (!lettore.waitForStarted(-1)) {
        m_errore = QStringLiteral("il lettore dei file di parti non si avvia (%1)").arg(m_lettore);
        return;
    }
    limite.start(durata);
    while (lettore.state() != QProcess::NotRunning)
        m_attesa->attendi();
    limite.stop();
    if (scaduto) {
        m_errore = QStringLiteral("la lettura ha superato il tempo massimo di %1 s")
                       .arg(std::chrono::duration_cast<std::chrono::seconds>(durata).count());
        return;
    }
    const QByteArray uscita = lettore.readAllStandardOutput();
    const QList<QByteArray> righe = uscita.split('\n');
    if (lettore.exitStatus() != QProcess::NormalExit || righe.value(0) != "offertix-parte 1") {
        m_errore = QStringLiteral("il file è danneggiato (il lettore si è interrotto)");
        return;
    }
    if (righe.value(1).startsWith("errore ")) {
        m_errore = QString::fromUtf8(righe.value(1).mid(7));
        return;
    }
    // unita, volume, facce n, n areas, fine: anything else is a reader that did not finish.
    const auto guasto = [this] { m_errore = QStringLiteral("il file è danneggiato (lettura incompleta)"); };
    if (lettore.exitCode() != 0 || !righe.value(1).startsWith("unita ") ||
        !righe.value(2).startsWith("volume ") || !righe.value(3).startsWith("facce "))
        return guasto();
    const auto volume = numero(righe.value(2).mid(7));
    bool ok = false;
    const qsizetype n = righe.value(3).mid(6).toLongLong(&ok);
    if (!volume || !ok || n < 0 || n > std::numeric_limits<qint32>::max() || righe.size() < n + 5 ||
        righe.value(4 + n) != "fine")
        return guasto();
    m_unita = QString::fromUtf8(righe.value(1).mid(6));
    m_volumeMm3 = *volume;
    m_areeMm2.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QByteArray& r = righe[4 + i];
        m_areeMm2.push_back(r == "-" ? std::nullopt : numero(r));
    }
}

std::optional<Oggetto> AutomazioneFile::documentoAttivo(Oggetto applicazione) {
    return applicazione == App ? std::optional<Oggetto>(Documento) : std::nullopt;
}

std::optional<Oggetto> AutomazioneFile::modelli(Oggetto documento, qint16 indice) {
    return documento == Documento && indice == 1 ? std::optional<Oggetto>(Modello) : std::nullopt;
}

std::optional<Oggetto> AutomazioneFile::corpo(Oggetto modello) {
    return modello == Modello ? std::optional<Oggetto>(Corpo) : std::nullopt;
}

std::optional<double> AutomazioneFile::volume(Oggetto corpo) {
    if (corpo != Corpo)
        return std::nullopt;
    return m_volumeMm3 / 1e9;
}

std::optional<Oggetto> AutomazioneFile::facce(Oggetto corpo, qint16 argomento) {
    return corpo == Corpo && argomento == 1 ? std::optional<Oggetto>(Facce) : std::nullopt;
}

std::optional<qint32> AutomazioneFile::conta(Oggetto facce) {
    return facce == Facce ? std::optional<qint32>(qint32(m_areeMm2.size())) : std::nullopt;
}

std::optional<Oggetto> AutomazioneFile::faccia(Oggetto facce, qint32 indice) {
    if (facce != Facce || indice < 1 || size_t(indice) > m_areeMm2.size())
        return std::nullopt;
    return PrimaFaccia + Oggetto(indice - 1);
}

std::optional<double> AutomazioneFile::area(Oggetto faccia) {
    if (faccia < PrimaFaccia || faccia - PrimaFaccia >= m_areeMm2.size())
        return std::nullopt;
    const auto a = m_areeMm2[size_t(faccia - PrimaFaccia)];
    return a ? std::optional(*a / 1e6) : std::nullopt;
}

void AutomazioneFile::rilascia(Oggetto) {}

std::vector<std::optional<double>> AutomazioneFile::aree(Oggetto facce, qint32 n) {
    std::vector<std::optional<double>> risultato(size_t(std::max<qint32>(n, 0)));
    for (qint32 i = 0; i < n; ++i) {
        if (const auto f = faccia(facce, i + 1))
            risultato[size_t(i)] = area(*f);
    }
    return risultato;
}

} // namespace offertix::cad

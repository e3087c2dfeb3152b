#include "cad/automazionefreecad.h"

#include "cad/attesa.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <algorithm>
#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace offertix::cad {

namespace {

const QString NomeSocket = QStringLiteral("offertix-freecad");
// An answer is a short line; a longer one means the other end is not the bridge. A list of
// solids is the one long answer: a few hundred bytes a solid.
constexpr qsizetype RigaMassima = 64 * 1024;
constexpr qsizetype RigaMassimaSolidi = 16 * 1024 * 1024;

// A real directory (no link) of this user that nobody else may enter.
bool privata(const QString& cartella) {
    struct stat st {};
    if (::lstat(QFile::encodeName(cartella).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

QByteArray riga(qint64 id, const char* op) {
    return "{\"id\":" + QByteArray::number(id) + ",\"op\":\"" + op + "\"";
}

QByteArray riga(qint64 id, const char* op, Oggetto oggetto) {
    return riga(id, op) + ",\"oggetto\":" + QByteArray::number(oggetto);
}

QByteArray riga(qint64 id, const char* op, Oggetto oggetto, const char* nome, qint64 valore) {
    return riga(id, op, oggetto) + ",\"" + nome + "\":" + QByteArray::number(valore);
}

QByteArray fine(QByteArray r) {
    return r + "}\n";
}

} // namespace

AutomazioneFreeCAD::AutomazioneFreeCAD() : m_rigaMassima(RigaMassima), m_attesa(std::make_unique<Attesa>()) {}

AutomazioneFreeCAD::AutomazioneFreeCAD(QString percorso)
    : m_percorso(std::move(percorso)), m_rigaMassima(RigaMassima), m_attesa(std::make_unique<Attesa>()) {}

AutomazioneFreeCAD::~AutomazioneFreeCAD() {
    chiudi();
}

std::optional<QString> AutomazioneFreeCAD::percorsoSocket() {
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(xdg) && privata(QDir::cleanPath(xdg)))
        return QDir::cleanPath(xdg) + u'/' + NomeSocket;
    QString tmp = qEnvironmentVariable("TMPDIR");
    if (!QDir::isAbsolutePath(tmp))
        tmp = QStringLiteral("/tmp");
    const QString cartella = QDir::cleanPath(tmp) + QStringLiteral("/offertix-%1").arg(::geteuid());
    // Made by the bridge; a folder missing here only means that no bridge runs.
    struct stat st {};
    if (::lstat(QFile::encodeName(cartella).constData(), &st) == 0 && !privata(cartella))
        return std::nullopt;
    return cartella + u'/' + NomeSocket;
}

bool AutomazioneFreeCAD::persa() const {
    return m_persa;
}

QString AutomazioneFreeCAD::applicazione() const {
    return QStringLiteral("FreeCAD");
}

std::optional<Oggetto> AutomazioneFreeCAD::collega() {
    chiudi();
    m_persa = false;
    const std::optional<QString> percorso = m_percorso ? m_percorso : percorsoSocket();
    if (!percorso)
        return std::nullopt;
    m_presa = std::make_unique<QLocalSocket>();
    Attesa* attesa = m_attesa.get();
    const auto sveglia = [attesa] { attesa->termina(); };
    QObject::connect(m_presa.get(), &QLocalSocket::readyRead, attesa, sveglia);
    QObject::connect(m_presa.get(), &QLocalSocket::connected, attesa, sveglia);
    QObject::connect(m_presa.get(), &QLocalSocket::disconnected, attesa, sveglia);
    QObject::connect(m_presa.get(), &QLocalSocket::errorOccurred, attesa, sveglia);
    m_presa->connectToServer(*percorso);
    while (m_presa->state() == QLocalSocket::ConnectingState)
        m_attesa->attendi();
    if (m_presa->state() != QLocalSocket::ConnectedState) {
        chiudi();
        return std::nullopt;
    }
    m_applicazione = oggetto(chiedi([](qint64 id) { return fine(riga(id, "collega")); }));
    if (!m_applicazione)
        chiudi();
    return m_applicazione;
}

std::optional<Oggetto> AutomazioneFreeCAD::documentoAttivo(Oggetto applicazione) {
    return oggetto(chiedi([=](qint64 id) { return fine(riga(id, "documentoAttivo", applicazione)); }));
}

std::optional<Oggetto> AutomazioneFreeCAD::modelli(Oggetto documento, qint16 indice) {
    return oggetto(chiedi([=](qint64 id) { return fine(riga(id, "modelli", documento, "indice", indice)); }));
}

std::optional<Oggetto> AutomazioneFreeCAD::corpo(Oggetto modello) {
    return oggetto(chiedi([=](qint64 id) { return fine(riga(id, "corpo", modello)); }));
}

std::optional<double> AutomazioneFreeCAD::volume(Oggetto corpo) {
    return chiedi([=](qint64 id) { return fine(riga(id, "volume", corpo)); }).valore;
}

std::optional<Oggetto> AutomazioneFreeCAD::facce(Oggetto corpo, qint16 argomento) {
    return oggetto(chiedi([=](qint64 id) { return fine(riga(id, "facce", corpo, "argomento", argomento)); }));
}

std::optional<qint32> AutomazioneFreeCAD::conta(Oggetto facce) {
    const auto v = chiedi([=](qint64 id) { return fine(riga(id, "conta", facce)); }).valore;
    if (!v || *v < 0 || *v > std::numeric_limits<qint32>::max() || std::trunc(*v) != *v)
        return std::nullopt;
    return qint32(*v);
}

std::optional<Oggetto> AutomazioneFreeCAD::faccia(Oggetto facce, qint32 indice) {
    return oggetto(chiedi([=](qint64 id) { return fine(riga(id, "faccia", facce, "indice", indice)); }));
}

std::optional<double> AutomazioneFreeCAD::area(Oggetto faccia) {
    return chiedi([=](qint64 id) { return fine(riga(id, "area", faccia)); }).valore;
}

void AutomazioneFreeCAD::rilascia(Oggetto oggetto) {
    if (!m_presa)
        return;
    chiedi([=](qint64 id) { return fine(riga(id, "rilascia", oggetto)); });
    // Letting go of the application ends the conversation: nothing survives a reading.
    if (m_applicazione == oggetto)
        chiudi();
}

std::optional<std::vector<Solido>> AutomazioneFreeCAD::solidi(Oggetto documento) {
    m_rigaMassima = RigaMassimaSolidi;
    auto elenco = chiedi([=](qint64 id) { return fine(riga(id, "solidi", documento)); }).solidi;
    m_rigaMassima = RigaMassima;
    return elenco;
}

std::optional<Oggetto> AutomazioneFreeCAD::solido(Oggetto documento, qint32 indice) {
    return oggetto(chiedi([=](qint64 id) { return fine(riga(id, "solido", documento, "indice", indice)); }));
}

std::vector<std::optional<double>> AutomazioneFreeCAD::aree(Oggetto facce, qint32 n) {
    const qsizetype quante = std::max<qint32>(n, 0);
    std::vector<std::optional<double>> risultato(size_t(quante), std::nullopt);
    const qsizetype richieste = (quante + areePerRichiesta - 1) / areePerRichiesta;
    const auto inizio = [](qsizetype r) { return r * areePerRichiesta; };
    const auto lunghezza = [&](qsizetype r) { return std::min(areePerRichiesta, quante - inizio(r)); };
    chiediMolti(
        richieste,
        [&](qsizetype r, qint64 id) {
            return fine(riga(id, "aree", facce, "da", inizio(r) + 1) +
                        ",\"quante\":" + QByteArray::number(lunghezza(r)));
        },
        [&](qsizetype r, const Risposta& risposta) {
            if (!risposta.ok)
                return; // the whole run failed as a step: none of its faces adds anything
            if (!risposta.aree || qsizetype(risposta.aree->size()) != lunghezza(r)) {
                m_persa = true; // not the bridge's answer to this request
                return;
            }
            std::copy(risposta.aree->begin(), risposta.aree->end(), risultato.begin() + inizio(r));
        });
    if (m_persa)
        std::fill(risultato.begin(), risultato.end(), std::nullopt);
    return risultato;
}

AutomazioneFreeCAD::Risposta AutomazioneFreeCAD::chiedi(const Richiesta& richiesta) {
    Risposta risposta;
    chiediMolti(
        1, [&](qsizetype, qint64 id) { return richiesta(id); },
        [&](qsizetype, const Risposta& r) { risposta = r; });
    return risposta;
}

std::optional<Oggetto> AutomazioneFreeCAD::oggetto(const Risposta& r) const {
    if (!r.ok || !r.oggetto || *r.oggetto <= 0)
        return std::nullopt;
    return Oggetto(*r.oggetto);
}

void AutomazioneFreeCAD::chiediMolti(qsizetype n,
                                     const std::function<QByteArray(qsizetype, qint64)>& richiesta,
                                     const std::function<void(qsizetype, const Risposta&)>& ricevi) {
    const qint64 primoId = m_prossimoId;
    m_prossimoId += n;
    qsizetype inviate = 0;
    std::vector<Risposta> arrivate;
    qsizetype ricevute = 0;
    while (ricevute < n && m_presa) {
        if (m_presa->state() == QLocalSocket::ConnectedState && inviate < n &&
            inviate - ricevute < finestra) {
            QByteArray blocco;
            for (; inviate < n && inviate - ricevute < finestra; ++inviate)
                blocco += richiesta(inviate, primoId + inviate);
            m_presa->write(blocco);
            m_presa->flush();
        }
        arrivate.clear();
        const bool sano = leggiRisposte(primoId + ricevute, inviate - ricevute, arrivate);
        // The answers read before a fault are sound and stand.
        for (const Risposta& r : arrivate)
            ricevi(ricevute++, r);
        if (!sano) {
            m_persa = true;
            chiudi();
            break;
        }
        if (ricevute == n)
            break;
        if (arrivate.empty()) {
            // Whatever arrived before a drop has been read: nothing more will come.
            if (m_presa->state() != QLocalSocket::ConnectedState) {
                m_persa = true;
                chiudi();
                break;
            }
            m_attesa->attendi();
        }
    }
    for (; ricevute < n; ++ricevute)
        ricevi(ricevute, Risposta{});
}

bool AutomazioneFreeCAD::leggiRisposte(qint64 primoId, qsizetype quante, std::vector<Risposta>& arrivate) {
    m_resto += m_presa->readAll();
    qsizetype inizio = 0;
    while (qsizetype(arrivate.size()) < quante) {
        const qsizetype a = m_resto.indexOf('\n', inizio);
        if (a < 0)
            break;
        QJsonParseError errore{};
        const QJsonDocument doc = QJsonDocument::fromJson(
            QByteArray::fromRawData(m_resto.constData() + inizio, a - inizio), &errore);
        inizio = a + 1;
        const QJsonObject o = doc.object();
        if (errore.error != QJsonParseError::NoError || !doc.isObject() ||
            o.value(QLatin1String("id")).toInteger(-1) != primoId + qint64(arrivate.size()))
            return false;
        Risposta r;
        r.ok = o.value(QLatin1String("ok")).toBool(false);
        if (r.ok) {
            const QJsonValue oggetto = o.value(QLatin1String("oggetto"));
            if (oggetto.isDouble())
                r.oggetto = oggetto.toInteger(-1);
            const QJsonValue valore = o.value(QLatin1String("valore"));
            if (valore.isDouble() && std::isfinite(valore.toDouble()))
                r.valore = valore.toDouble();
            const QJsonValue aree = o.value(QLatin1String("aree"));
            if (aree.isArray()) {
                // A number is the face's area; anything else is the step that failed for it.
                const QJsonArray elenco = aree.toArray();
                r.aree.emplace();
                r.aree->reserve(size_t(elenco.size()));
                for (const QJsonValue a : elenco) {
                    if (a.isDouble() && std::isfinite(a.toDouble()))
                        r.aree->push_back(a.toDouble());
                    else
                        r.aree->push_back(std::nullopt);
                }
            }
        }
        const QJsonValue solidi = o.value(QLatin1String("solidi"));
        if (r.ok && solidi.isArray()) {
            // Each entry whole, or the list is not one: a solid with no figures is never a 0.
            std::vector<Solido> elenco;
            bool sano = true;
            for (const QJsonValue v : solidi.toArray()) {
                const QJsonObject s = v.toObject();
                Solido solido;
                solido.nome = s.value(QLatin1String("nome")).toString();
                solido.guasto = s.value(QLatin1String("errore")).toString();
                if (solido.guasto.isEmpty()) {
                    const QJsonArray b = s.value(QLatin1String("scatola")).toArray();
                    const QJsonValue vol = s.value(QLatin1String("volume"));
                    const QJsonValue area = s.value(QLatin1String("area"));
                    sano = sano && v.isObject() && vol.isDouble() && area.isDouble() && b.size() == 6;
                    solido.volume = vol.toDouble();
                    solido.area = area.toDouble();
                    for (qsizetype k = 0; k < 6 && k < b.size(); ++k) {
                        sano = sano && b[k].isDouble();
                        solido.scatola[size_t(k)] = b[k].toDouble();
                    }
                }
                elenco.push_back(std::move(solido));
            }
            if (sano)
                r.solidi = std::move(elenco);
        }
        arrivate.push_back(r);
    }
    m_resto.remove(0, inizio);
    // Answers nobody asked for, or a line that never ends, are not the bridge speaking.
    if (qsizetype(arrivate.size()) == quante && !m_resto.isEmpty())
        return false;
    return m_resto.size() <= m_rigaMassima;
}

void AutomazioneFreeCAD::chiudi() {
    if (m_presa) {
        QObject::disconnect(m_presa.get(), nullptr, m_attesa.get(), nullptr);
        m_presa->abort();
        m_presa.reset();
    }
    m_resto.clear();
    m_applicazione.reset();
}

} // namespace offertix::cad

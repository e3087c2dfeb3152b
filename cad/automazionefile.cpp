#include "cad/automazionefile.h"

#include <QFileInfo>
#include <charconv>
#include <cmath>
#include <limits>

namespace offertix::cad {

namespace {

// The chain's objects. The application and the document are fixed; a model, a body, a face
// collection and a face carry their kind, the solid (0 for all together) and the face.
enum : Oggetto { App = 1, Documento = 2 };
enum class Tipo : Oggetto { Modello = 1, Corpo, Facce, Faccia };

Oggetto oggetto(Tipo tipo, qint32 solido, qint32 faccia = 0) {
    return (Oggetto(tipo) << 56) | (Oggetto(quint32(solido)) << 32) | quint32(faccia);
}
Tipo tipo(Oggetto o) {
    return Tipo(o >> 56);
}
qint32 solidoDi(Oggetto o) {
    return qint32((o >> 32) & 0xffffff);
}
qint32 facciaDi(Oggetto o) {
    return qint32(o & 0xffffffff);
}

std::optional<double> numero(QByteArrayView testo) {
    double x = 0;
    const auto [fine, ec] = std::from_chars(testo.data(), testo.data() + testo.size(), x);
    if (ec != std::errc() || fine != testo.data() + testo.size() || !std::isfinite(x))
        return std::nullopt;
    return x;
}

} // namespace

AutomazioneFile::AutomazioneFile(QString file, QString lettore,
                                 std::optional<std::chrono::milliseconds> limite,
                                 std::optional<quint64> memoria)
    : m_file(std::move(file)), m_esecuzione(std::move(lettore), limite, memoria) {}

AutomazioneFile::~AutomazioneFile() = default;

std::chrono::milliseconds AutomazioneFile::limitePer(qint64 byte) {
    return EsecuzioneLettore::limitePer(byte);
}

quint64 AutomazioneFile::memoriaPredefinita() {
    return EsecuzioneLettore::memoriaPredefinita();
}

QString AutomazioneFile::applicazione() const {
    return QFileInfo(m_file).fileName();
}

QString AutomazioneFile::avvisoCollegamento() {
    if (m_avvisato || m_annullata)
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
    m_esecuzione.impostaAvanzamento(m_avanzamento);
    const RispostaLettore risposta = m_esecuzione.esegui(m_file, {}, "offertix-parte 2");
    if (risposta.annullata)
        m_annullata = true;
    if (!risposta.errore.isEmpty()) {
        m_errore = risposta.errore;
        return;
    }
    if (risposta.codice != 0 || !interpreta(risposta.righe)) {
        m_solidi.clear();
        m_errore = QStringLiteral("il file è danneggiato (lettura incompleta)");
    }
}

// unita, solidi k, k solids each with its faces, fine: anything else is a reader that did
// not finish.
bool AutomazioneFile::interpreta(const QList<QByteArray>& righe) {
    if (!righe.value(1).startsWith("unita ") || !righe.value(2).startsWith("solidi "))
        return false;
    bool ok = false;
    const qsizetype k = righe.value(2).mid(7).toLongLong(&ok);
    if (!ok || k < 1 || k > 0xffffff)
        return false;
    qsizetype r = 3;
    qint64 facceTotali = 0;
    for (qsizetype s = 0; s < k; ++s) {
        const QByteArray& testa = righe.value(r++);
        if (!testa.startsWith("solido "))
            return false;
        // Ten numbers, then the name (the rest of the line, blanks included).
        const QList<QByteArray> parti = testa.mid(7).split(' ');
        if (parti.size() < 10)
            return false;
        SolidoFile solido;
        std::array<double, 8> x{};
        for (int i = 0; i < 8; ++i) {
            const auto v = numero(parti[i]);
            if (!v)
                return false;
            x[size_t(i)] = *v;
        }
        const qsizetype n = parti[8].toLongLong(&ok);
        facceTotali += n;
        if (!ok || n < 0 || facceTotali > std::numeric_limits<qint32>::max() || r + n > righe.size())
            return false;
        solido.volumeMm3 = x[0];
        solido.misure.volume = x[0] / 1e9;
        solido.misure.area = x[1] / 1e6;
        std::copy(x.begin() + 2, x.end(), solido.misure.scatola.begin());
        solido.misure.nome = QString::fromUtf8(testa.mid(7 + parti.mid(0, 9).join(' ').size() + 1));
        solido.areeMm2.reserve(size_t(n));
        for (qsizetype i = 0; i < n; ++i) {
            const QByteArray& a = righe[r++];
            solido.areeMm2.push_back(a == "-" ? std::nullopt : numero(a));
        }
        m_solidi.push_back(std::move(solido));
    }
    m_unita = QString::fromUtf8(righe.value(1).mid(6));
    return righe.value(r) == "fine";
}

std::optional<double> AutomazioneFile::volumeMm3(qint32 indice) const {
    if (indice == 0) {
        double v = 0;
        for (const SolidoFile& s : m_solidi)
            v += s.volumeMm3;
        return v;
    }
    if (indice < 0 || size_t(indice) > m_solidi.size())
        return std::nullopt;
    return m_solidi[size_t(indice - 1)].volumeMm3;
}

const std::vector<std::optional<double>>* AutomazioneFile::areeMm2(qint32 indice) {
    if (indice == 0) {
        if (m_tutteMm2.empty()) {
            for (const SolidoFile& s : m_solidi)
                m_tutteMm2.insert(m_tutteMm2.end(), s.areeMm2.begin(), s.areeMm2.end());
        }
        return &m_tutteMm2;
    }
    if (indice < 0 || size_t(indice) > m_solidi.size())
        return nullptr;
    return &m_solidi[size_t(indice - 1)].areeMm2;
}

std::optional<Oggetto> AutomazioneFile::documentoAttivo(Oggetto applicazione) {
    return applicazione == App ? std::optional<Oggetto>(Documento) : std::nullopt;
}

std::optional<std::vector<Solido>> AutomazioneFile::solidi(Oggetto documento) {
    if (documento != Documento)
        return std::nullopt;
    std::vector<Solido> elenco;
    for (const SolidoFile& s : m_solidi)
        elenco.push_back(s.misure);
    return elenco;
}

std::optional<Oggetto> AutomazioneFile::solido(Oggetto documento, qint32 indice) {
    if (documento != Documento || indice < 0 || size_t(indice) > m_solidi.size())
        return std::nullopt;
    return oggetto(Tipo::Modello, indice);
}

std::optional<Oggetto> AutomazioneFile::modelli(Oggetto documento, qint16 indice) {
    // The first model is the first solid in the file's order.
    return documento == Documento && indice == 1 && !m_solidi.empty()
               ? std::optional<Oggetto>(oggetto(Tipo::Modello, 1))
               : std::nullopt;
}

std::optional<Oggetto> AutomazioneFile::corpo(Oggetto modello) {
    return tipo(modello) == Tipo::Modello ? std::optional(oggetto(Tipo::Corpo, solidoDi(modello)))
                                          : std::nullopt;
}

std::optional<double> AutomazioneFile::volume(Oggetto corpo) {
    if (tipo(corpo) != Tipo::Corpo)
        return std::nullopt;
    const auto v = volumeMm3(solidoDi(corpo));
    return v ? std::optional(*v / 1e9) : std::nullopt;
}

std::optional<Oggetto> AutomazioneFile::facce(Oggetto corpo, qint16 argomento) {
    return tipo(corpo) == Tipo::Corpo && argomento == 1 ? std::optional(oggetto(Tipo::Facce, solidoDi(corpo)))
                                                        : std::nullopt;
}

std::optional<qint32> AutomazioneFile::conta(Oggetto facce) {
    const auto* aree = tipo(facce) == Tipo::Facce ? areeMm2(solidoDi(facce)) : nullptr;
    return aree ? std::optional<qint32>(qint32(aree->size())) : std::nullopt;
}

std::optional<Oggetto> AutomazioneFile::faccia(Oggetto facce, qint32 indice) {
    const auto* aree = tipo(facce) == Tipo::Facce ? areeMm2(solidoDi(facce)) : nullptr;
    if (!aree || indice < 1 || size_t(indice) > aree->size())
        return std::nullopt;
    return oggetto(Tipo::Faccia, solidoDi(facce), indice);
}

std::optional<double> AutomazioneFile::area(Oggetto faccia) {
    const auto* aree = tipo(faccia) == Tipo::Faccia ? areeMm2(solidoDi(faccia)) : nullptr;
    const qint32 i = facciaDi(faccia);
    if (!aree || i < 1 || size_t(i) > aree->size())
        return std::nullopt;
    const auto a = (*aree)[size_t(i - 1)];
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

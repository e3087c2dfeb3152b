/*
 * Measures a part file by running the reader program and turning its text answer into numbers.
 * `misura` checks the choice, passes it on as arguments and hands the returned lines to
 * `interpreta`, which accepts the answer whole or not at all. A failed field in the helpers below
 * becomes nullopt there, and `misura` reports that as an incomplete reading.
 */
#include "cad/misuratoreparte.h"

#include <array>
#include <charconv>
#include <cmath>

namespace offertix::cad {

namespace {

const char Testata[] = "offertix-parte rapido 1";

// The whole field must be one finite number: "12.5" passes, while "12.5mm", "" and "inf" do not.
// std::from_chars ignores the locale, so the decimal sign is the point.
std::optional<double> numero(QByteArrayView testo) {
    double x = 0;
    const auto [fine, ec] = std::from_chars(testo.data(), testo.data() + testo.size(), x);
    if (testo.isEmpty() || ec != std::errc() || fine != testo.data() + testo.size() || !std::isfinite(x))
        return std::nullopt;
    return x;
}

// The plane's height for the reader, in the shortest form that reads back exactly.
QString testoMm(double x) {
    char testo[64];
    const auto [fine, ec] = std::to_chars(testo, testo + sizeof testo, x);
    // std::to_chars writes no terminating zero, so the length has to be given.
    return QString::fromLatin1(testo, ec == std::errc() ? fine - testo : 0);
}

std::optional<LatoParte> lato(const QByteArray& riga, QByteArrayView nome) {
    // Splitting keeps empty fields, so a doubled blank gives a seventh one and the line is
    // refused.
    const QList<QByteArray> parti = riga.split(' ');
    if (parti.size() != 6 || parti[0] != nome)
        return std::nullopt;
    std::array<double, 5> x{};
    for (size_t i = 0; i < x.size(); ++i) {
        const auto v = numero(parti[qsizetype(i) + 1]);
        if (!v)
            return std::nullopt;
        x[i] = *v;
    }
    // "matrice 12.5 300 40 10 20" gives height 12.5, volume 300, area 40 and a footprint of 10 by
    // 20.
    return LatoParte{x[0], x[1], x[2], {x[3], x[4]}};
}

} // namespace

MisuratoreParte::MisuratoreParte(QString lettore, std::optional<std::chrono::milliseconds> limite,
                                 std::optional<quint64> memoria)
    : m_esecuzione(std::move(lettore), limite, memoria) {}

Esito<MisureRapide> MisuratoreParte::misura(const QString& file, const SceltaRapida& scelta) {
    // 0 stands for the largest solid; too high a number cannot be caught here, as the count is
    // known only after the reading.
    if (scelta.solido < 0)
        return Errore{QStringLiteral("il solido scelto non è nel file")};
    if (scelta.pianoMm && !std::isfinite(*scelta.pianoMm))
        return Errore{QStringLiteral("il piano di divisione non è un numero")};
    // The letter is picked by the value of Asse, so "XYZ" must keep the enum's order. Axis Y,
    // plane 12.5 and solid 2 give: --rapido Y 12.5 2.
    const QStringList argomenti{QStringLiteral("--rapido"), QString(QChar(u"XYZ"[int(scelta.apertura)])),
                                scelta.pianoMm ? testoMm(*scelta.pianoMm) : QStringLiteral("auto"),
                                QString::number(scelta.solido)};
    const RispostaLettore risposta = m_esecuzione.esegui(file, argomenti, Testata);
    // Tested before the error text, so that a cancelled reading keeps the empty text callers know
    // it by.
    if (risposta.annullata)
        return Errore{};
    if (!risposta.errore.isEmpty())
        return Errore{risposta.errore};
    // A non-zero exit code discards the lines, however complete they look.
    const auto misure = risposta.codice == 0 ? interpreta(risposta.righe) : std::nullopt;
    if (!misure || misure->apertura != scelta.apertura)
        return Errore{QStringLiteral("il file è danneggiato (lettura incompleta)")};
    return *misure;
}

std::optional<MisureRapide> MisuratoreParte::interpreta(const QList<QByteArray>& righe) {
    // value() gives an empty array past the end, so a short answer fails here; with "fine" found
    // at index 6, the direct indexing below stays in range.
    if (righe.value(0) != Testata || !righe.value(1).startsWith("solidi ") || !righe.value(2).startsWith("solido ") ||
        !righe.value(3).startsWith("piano ") || righe.value(6) != "fine")
        return std::nullopt;
    MisureRapide m;
    bool ok = false;
    m.solidi = righe[1].mid(7).toInt(&ok);
    if (!ok || m.solidi < 1)
        return std::nullopt;
    // "solido <i> <0|1> <name>": the name is the rest of the line, blanks included.
    const QByteArray solido = righe[2].mid(7);
    const qsizetype spazio = solido.indexOf(' ');
    m.solido = solido.left(spazio).toInt(&ok);
    // The size is tested before the flag and the blank are indexed. In "2 1 Corpo base" the flag
    // is at 2, the blank at 3 and the name starts at 4; an empty name passes if its blank is
    // there.
    if (!ok || m.solido < 1 || m.solido > m.solidi || spazio < 0 || solido.size() < spazio + 3 ||
        solido[spazio + 2] != ' ' || (solido[spazio + 1] != '0' && solido[spazio + 1] != '1'))
        return std::nullopt;
    m.ilPiuGrande = solido[spazio + 1] == '1';
    m.nomeSolido = QString::fromUtf8(solido.mid(spazio + 3));
    const QList<QByteArray> piano = righe[3].split(' ');
    if (piano.size() != 4 || piano[1].size() != 1 || !QByteArrayView("XYZ").contains(piano[1][0]) ||
        (piano[3] != "auto" && piano[3] != "dato"))
        return std::nullopt;
    // The position in "XYZ" is the enum's value: Y is at 1, Asse::Y.
    m.apertura = Asse(QByteArrayView("XYZ").indexOf(piano[1][0]));
    const auto h = numero(piano[2]);
    if (!h)
        return std::nullopt;
    m.pianoMm = *h;
    m.pianoAutomatico = piano[3] == "auto";
    const auto matrice = lato(righe[4], "matrice");
    const auto punzone = lato(righe[5], "punzone");
    if (!matrice || !punzone)
        return std::nullopt;
    m.matrice = *matrice;
    m.punzone = *punzone;
    return m;
}

} // namespace offertix::cad

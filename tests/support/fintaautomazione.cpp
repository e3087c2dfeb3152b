#include "tests/support/fintaautomazione.h"

namespace offertix {

std::optional<cad::Oggetto> FintaAutomazione::nuovo(Passo passo, const QString& chiamata) {
    chiamate << chiamata;
    if (passiGuasti.contains(passo))
        return std::nullopt;
    const cad::Oggetto o = m_prossimo++;
    vivi.insert(o);
    return o;
}

std::optional<cad::Oggetto> FintaAutomazione::collega() {
    return nuovo(Passo::Collega, QStringLiteral("collega"));
}

std::optional<cad::Oggetto> FintaAutomazione::documentoAttivo(cad::Oggetto) {
    return nuovo(Passo::Documento, QStringLiteral("documentoAttivo"));
}

std::optional<cad::Oggetto> FintaAutomazione::modelli(cad::Oggetto, qint16 indice) {
    return nuovo(Passo::Modelli, QStringLiteral("modelli(%1)").arg(indice));
}

std::optional<std::vector<cad::Solido>> FintaAutomazione::solidi(cad::Oggetto) {
    chiamate << QStringLiteral("solidi");
    return solidiElencati;
}

std::optional<cad::Oggetto> FintaAutomazione::solido(cad::Oggetto, qint32 indice) {
    return nuovo(Passo::Modelli, QStringLiteral("solido(%1)").arg(indice));
}

std::optional<cad::Oggetto> FintaAutomazione::corpo(cad::Oggetto) {
    return nuovo(Passo::Corpo, QStringLiteral("corpo"));
}

std::optional<double> FintaAutomazione::volume(cad::Oggetto) {
    chiamate << QStringLiteral("volume");
    if (passiGuasti.contains(Passo::Volume))
        return std::nullopt;
    return volumeM3;
}

std::optional<cad::Oggetto> FintaAutomazione::facce(cad::Oggetto, qint16 argomento) {
    return nuovo(Passo::Facce, QStringLiteral("facce(%1)").arg(argomento));
}

std::optional<qint32> FintaAutomazione::conta(cad::Oggetto) {
    chiamate << QStringLiteral("conta");
    if (passiGuasti.contains(Passo::Conta))
        return std::nullopt;
    return contaForzata ? *contaForzata : qint32(areeM2.size());
}

std::optional<cad::Oggetto> FintaAutomazione::faccia(cad::Oggetto, qint32 indice) {
    chiamate << QStringLiteral("faccia(%1)").arg(indice);
    if (indice < 1 || indice > qint32(areeM2.size()) || facceGuaste.contains(indice))
        return std::nullopt;
    const cad::Oggetto o = m_prossimo++;
    vivi.insert(o);
    m_facce.insert(o, indice);
    return o;
}

std::optional<double> FintaAutomazione::area(cad::Oggetto faccia) {
    chiamate << QStringLiteral("area");
    const int i = m_facce.value(faccia, 0);
    if (i < 1)
        return std::nullopt;
    return areeM2[size_t(i - 1)];
}

void FintaAutomazione::rilascia(cad::Oggetto oggetto) {
    chiamate << QStringLiteral("rilascia");
    if (!vivi.remove(oggetto))
        ++rilasciDoppi;
    m_facce.remove(oggetto);
}

} // namespace offertix

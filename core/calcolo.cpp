#include "core/calcolo.h"

#include "core/numeri.h"

namespace offertix {

std::optional<double> Calcolo::campo(const QString& nome) {
    const QString testo = m_testi.value(nome);
    const auto valore = Numeri::leggi(testo);
    if (!valore && !m_guasto)
        m_guasto = Guasto{Guasto::Tipo::CampoNonNumero, nome, 0, testo};
    return valore;
}

bool Calcolo::scrivi(const QString& nome, double valore) {
    const auto testo = Numeri::mostra(valore);
    if (!testo) {
        if (!m_guasto)
            m_guasto = Guasto{Guasto::Tipo::FuoriScala, nome, 0, {}};
        return false;
    }
    m_testi[nome] = *testo;
    return true;
}

std::optional<double> Calcolo::parametro(int n) {
    if (!m_parametri) {
        if (!m_guasto)
            m_guasto = Guasto{Guasto::Tipo::ParametriAssenti, {}, 0, {}};
        return std::nullopt;
    }
    const auto valore = m_parametri->p.at(size_t(n - 1));
    if (!valore && !m_guasto)
        m_guasto = Guasto{Guasto::Tipo::ParametroNonNumero, {}, n, {}};
    return valore;
}

} // namespace offertix

#include "core/calcolo.h"

#include "core/numeri.h"
#include "core/parametri.h"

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

QString Calcolo::testoNumero(double valore) {
    return Numeri::mostra(valore).value_or(QString());
}

Quantita Calcolo::registra(double valore, Operando operando) {
    if (!m_traccia)
        return {valore, -1};
    operando.valore = valore;
    m_voci.append(std::move(operando));
    return {valore, int(m_voci.size() - 1)};
}

std::optional<Quantita> Calcolo::leggi(const QString& nome, const QString& unita) {
    const auto valore = campo(nome);
    if (!valore)
        return std::nullopt;
    if (!m_traccia)
        return Quantita{*valore, -1};
    Operando o;
    o.didascalia = m_traccia->didascaliaCampo(nome);
    o.unita = unita;
    o.origine = {Origine::Tipo::Campo, nome, 0};
    // A field this calculation wrote is explained by the step that wrote it.
    o.passo = m_traccia->passoDi(nome);
    return registra(*valore, std::move(o));
}

std::optional<Quantita> Calcolo::tariffa(int n, const QString& unita, const QString& nota) {
    const auto valore = parametro(n);
    if (!valore)
        return std::nullopt;
    if (!m_traccia)
        return Quantita{*valore, -1};
    Operando o;
    o.didascalia = Parametri::nomeLeggibile(n);
    if (!nota.isEmpty())
        o.didascalia += Traccia::Nota + nota;
    o.unita = unita;
    o.origine = {Origine::Tipo::Parametro, QStringLiteral("p%1").arg(n), n};
    return registra(*valore, std::move(o));
}

Quantita Calcolo::dato(double valore, Origine origine, const QString& didascalia, const QString& unita) {
    if (!m_traccia)
        return {valore, -1};
    Operando o;
    o.didascalia = didascalia;
    o.unita = unita;
    o.origine = std::move(origine);
    return registra(valore, std::move(o));
}

Formula Calcolo::formula(const Quantita& primo) {
    Formula f(*this, primo.valore, m_traccia ? m_traccia->apri() : -1);
    return f.annota(Operazione::Inizio, primo);
}

Formula Calcolo::somma() {
    return Formula(*this, 0.0, m_traccia ? m_traccia->apri() : -1);
}

bool Calcolo::scrivi(const QString& nome, const Formula& formula, const QString& unita) {
    const bool scritto = scrivi(nome, formula.valore());
    // A step that could not be shown wrote nothing: it is left unnamed, so the field keeps
    // being explained by whatever wrote it before.
    if (m_traccia && formula.m_passo >= 0)
        m_traccia->chiudi(formula.m_passo, scritto ? nome : QString(), m_traccia->didascaliaCampo(nome),
                          unita, formula.valore());
    return scritto;
}

void Formula::annotaPasso(Operazione operazione, const Quantita& q) {
    Traccia* traccia = m_calcolo->m_traccia;
    Operando o;
    if (q.voce >= 0)
        o = m_calcolo->m_voci.at(q.voce);
    else
        o.valore = q.valore;
    o.operazione = operazione;
    traccia->aggiungi(m_passo, std::move(o));
}

Quantita Formula::come(const QString& didascalia, const QString& unita) {
    return pubblica({}, didascalia, unita);
}

Quantita Formula::pubblica(const QString& membro, const QString& didascalia, const QString& unita) {
    if (m_passo < 0)
        return {m_valore, -1};
    m_calcolo->m_traccia->chiudi(m_passo, membro, didascalia, unita, m_valore);
    Operando o;
    o.didascalia = didascalia;
    o.unita = unita;
    o.origine = {Origine::Tipo::Passo, {}, 0};
    o.passo = m_passo;
    return m_calcolo->registra(m_valore, std::move(o));
}

} // namespace offertix

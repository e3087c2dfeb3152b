#include "core/traccia.h"

namespace offertix {

namespace {

// The caption's core for a formula in words: «Vol calcolato» ("Sgrossatura") reads "Vol calcolato",
// and a note after a dash stays: «Costo della fresatura» della scheda "Fresatura" — profondità
// fino a 150 reads "Costo della fresatura (profondità fino a 150)".
QString breve(const QString& didascalia) {
    const qsizetype inizio = didascalia.indexOf(QChar(0x00AB));
    const qsizetype fine = didascalia.indexOf(QChar(0x00BB));
    if (inizio < 0 || fine <= inizio)
        return didascalia;
    QString nome = didascalia.mid(inizio + 1, fine - inizio - 1);
    const qsizetype nota = didascalia.indexOf(Traccia::Nota, fine);
    if (nota >= 0)
        nome += QStringLiteral(" (%1)").arg(didascalia.mid(nota + Traccia::Nota.size()));
    return nome;
}

} // namespace

int Traccia::passoDi(const QString& campo) const {
    for (qsizetype i = m_passi.size() - 1; i >= 0; --i)
        if (m_passi[i].campo == campo)
            return int(i);
    return -1;
}

QString Traccia::didascaliaCampo(const QString& campo) const {
    return nomeCampo ? nomeCampo(campo) : campo;
}

QString Traccia::simbolo(Operazione operazione) {
    switch (operazione) {
    case Operazione::Inizio:
        return {};
    case Operazione::Somma:
        return QStringLiteral("+");
    case Operazione::Differenza:
        return QStringLiteral("−");
    case Operazione::Prodotto:
        return QStringLiteral("×");
    case Operazione::Quoziente:
        return QStringLiteral("÷");
    }
    return {};
}

int Traccia::innesta(const Traccia& altra, const QString& foglio) {
    const int inizio = int(m_passi.size());
    for (Passo p : altra.m_passi) {
        if (!p.campo.isEmpty() && !foglio.isEmpty())
            p.campo = foglio + QLatin1Char('.') + p.campo;
        for (Operando& o : p.operandi)
            if (o.passo >= 0)
                o.passo += inizio;
        m_passi.append(std::move(p));
    }
    return inizio;
}

int Traccia::apri() {
    m_passi.append(Passo{});
    return int(m_passi.size() - 1);
}

void Traccia::chiudi(int passo, const QString& campo, const QString& didascalia, const QString& unita,
                     double risultato) {
    Passo& p = m_passi[passo];
    p.campo = campo;
    p.didascalia = didascalia;
    p.unita = unita;
    p.risultato = risultato;
    QStringList parole;
    for (const Operando& o : p.operandi) {
        if (o.operazione != Operazione::Inizio || !parole.isEmpty())
            parole << simbolo(o.operazione);
        parole << breve(o.didascalia);
    }
    p.formula = parole.join(QLatin1Char(' '));
}

} // namespace offertix

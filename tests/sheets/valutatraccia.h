#pragma once
// An evaluator of a calculation's trace, written apart from the calculators: it recomputes every
// step from its operands with the operation each names, taking a leaf's value from where the
// operand says it came from (the field's text, the parameter row, the outside values given), and
// fails the test where any value, origin or result differs from what the calculation recorded,
// bit for bit.

#include "core/calcolo.h"
#include "core/numeri.h"
#include "core/traccia.h"

#include <QHash>
#include <QTest>
#include <bit>
#include <cstdint>

namespace offertix::prova {

struct Contesto {
    Testi dopo; // the fields after the calculation
    std::optional<RigaParametri> parametri;
    QHash<QString, double> esterni; // readings and published amounts, by member name
};

inline bool stessi(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

inline QString cifre(double v) {
    return QString::number(v, 'g', 17);
}

class Valutatore {
public:
    Valutatore(const Traccia& traccia, const Contesto& contesto) : m_t(traccia), m_c(contesto) {}

    // The value of step i recomputed from its leaves; the first mismatch is kept in errore.
    double valuta(int i) {
        const Passo& p = m_t.passi().at(i);
        double finora = 0;
        for (const Operando& o : p.operandi) {
            const double v = valore(i, o);
            if (!errore.isEmpty())
                return 0;
            if (!stessi(v, o.valore))
                return sbaglia(p, QStringLiteral("operando «%1» %2, registrato %3")
                                      .arg(o.didascalia, cifre(v), cifre(o.valore)));
            switch (o.operazione) {
            case Operazione::Inizio:
                finora = v;
                break;
            case Operazione::Somma:
                finora = finora + v;
                break;
            case Operazione::Differenza:
                finora = finora - v;
                break;
            case Operazione::Prodotto:
                finora = finora * v;
                break;
            case Operazione::Quoziente:
                finora = finora / v;
                break;
            }
        }
        if (!stessi(finora, p.risultato))
            return sbaglia(
                p, QStringLiteral("ricalcolato %1, registrato %2").arg(cifre(finora), cifre(p.risultato)));
        return finora;
    }

    QString errore;

private:
    double sbaglia(const Passo& p, const QString& testo) {
        if (errore.isEmpty())
            errore = QStringLiteral("%1 (%2): %3").arg(p.didascalia, p.campo, testo);
        return 0;
    }

    double valore(int i, const Operando& o) {
        const Passo& p = m_t.passi().at(i);
        if (o.passo >= 0) {
            if (o.passo >= i)
                return sbaglia(p, QStringLiteral("usa un passo successivo"));
            const double w = valuta(o.passo);
            if (o.origine.tipo == Origine::Tipo::Campo) {
                // A field this calculation wrote is read back from its text.
                if (m_t.passi().at(o.passo).campo != o.origine.nome)
                    return sbaglia(p,
                                   QStringLiteral("%1 non scritto dal passo indicato").arg(o.origine.nome));
                return Numeri::leggi(*Numeri::mostra(w)).value_or(qQNaN());
            }
            if (o.origine.tipo != Origine::Tipo::Passo)
                return sbaglia(p, QStringLiteral("origine di un passo intermedio"));
            return w;
        }
        switch (o.origine.tipo) {
        case Origine::Tipo::Campo:
            // An input: never written by this calculation, taken as its text stands.
            if (m_t.passoDi(o.origine.nome) >= 0)
                return sbaglia(
                    p, QStringLiteral("%1 letto come dato ma scritto dal calcolo").arg(o.origine.nome));
            if (!m_c.dopo.contains(o.origine.nome))
                return sbaglia(p, QStringLiteral("campo %1 inesistente").arg(o.origine.nome));
            return Numeri::leggi(m_c.dopo.value(o.origine.nome)).value_or(qQNaN());
        case Origine::Tipo::Parametro:
            if (o.origine.nome != QStringLiteral("p%1").arg(o.origine.parametro) || !m_c.parametri ||
                o.origine.parametro < 1 || o.origine.parametro > NumeroParametri)
                return sbaglia(p, QStringLiteral("parametro %1").arg(o.origine.nome));
            return m_c.parametri->p[size_t(o.origine.parametro - 1)].value_or(qQNaN());
        case Origine::Tipo::Lettura:
        case Origine::Tipo::Pubblicato:
            if (!m_c.esterni.contains(o.origine.nome))
                return sbaglia(p, QStringLiteral("valore esterno %1 sconosciuto").arg(o.origine.nome));
            return m_c.esterni.value(o.origine.nome);
        case Origine::Tipo::Costante:
            return o.valore;
        case Origine::Tipo::Passo:
            return sbaglia(p, QStringLiteral("passo intermedio senza passo"));
        }
        return qQNaN();
    }

    const Traccia& m_t;
    const Contesto& m_c;
};

// Every field the calculation wrote is explained by a step whose recomputed value, shown, is the
// field's text; every step, intermediate ones included, recomputes to its result.
inline void verificaTraccia(const Traccia& traccia, const Contesto& contesto, const QStringList& risultati) {
    for (const QString& campo : risultati) {
        const int i = traccia.passoDi(campo);
        QVERIFY2(i >= 0, qPrintable(campo + QStringLiteral(" senza passo")));
        Valutatore v(traccia, contesto);
        const double valore = v.valuta(i);
        QVERIFY2(v.errore.isEmpty(), qPrintable(v.errore));
        QCOMPARE(Numeri::mostra(valore).value_or(QString()), contesto.dopo.value(campo));
        QVERIFY2(!traccia.passi().at(i).formula.isEmpty(), qPrintable(campo));
    }
}

} // namespace offertix::prova

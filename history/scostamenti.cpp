#include "history/scostamenti.h"

#include <QString>
#include <cmath>

namespace offertix::Scostamenti {

namespace {

Voce voce(std::optional<double> preventivo, std::optional<double> consuntivo) {
    Voce v{preventivo, consuntivo, std::nullopt, std::nullopt};
    if (preventivo && consuntivo) {
        v.differenza = *consuntivo - *preventivo;
        if (*preventivo != 0 && std::isfinite(*v.differenza))
            v.percentuale = *v.differenza / *preventivo * 100;
    }
    return v;
}

QString colonna(int riga) {
    return QStringLiteral("v%1").arg(riga);
}

} // namespace

Esito11 calcola(const Riga& preventivo, const Riga& consuntivo) {
    Esito11 e;
    for (int i = 0; i < 11; ++i)
        e.righe[size_t(i)] = voce(preventivo.value(colonna(i + 1)), consuntivo.value(colonna(i + 1)));

    const auto dato = [&](int riga) { return e.righe[size_t(riga - 1)].consuntivo.has_value(); };
    const auto aggiungi = [&](int riga, double& p, double& c, bool& qualcosa) {
        const Voce& v = e.righe[size_t(riga - 1)];
        if (!v.consuntivo)
            return;
        p += v.preventivo.value_or(0);
        c += *v.consuntivo;
        qualcosa = true;
    };
    if (dato(11)) {
        e.totale = e.righe[10];
        return e;
    }
    double p = 0, c = 0;
    bool qualcosa = false;
    if (dato(9)) {
        aggiungi(9, p, c, qualcosa);
    } else {
        for (int riga = 1; riga <= 8; ++riga)
            aggiungi(riga, p, c, qualcosa);
    }
    aggiungi(10, p, c, qualcosa);
    if (qualcosa)
        e.totale = voce(p, c);
    return e;
}

} // namespace offertix::Scostamenti

#pragma once
// MisuratoreFinto: the quick quote's seam in a test. Each file answers what the test gave it
// (measures, or an error: an empty one is a reading the estimator stopped); a file not given
// answers that it cannot be read. Every call is recorded with its choices.

#include "cad/misurerapide.h"

#include <QHash>
#include <QList>
#include <QPair>

namespace offertix {

class MisuratoreFinto : public cad::MisuratoreRapido {
public:
    Esito<cad::MisureRapide> misura(const QString& file, const cad::SceltaRapida& scelta) override {
        chiamate.append({file, scelta});
        if (const auto it = risposte.constFind(file); it != risposte.constEnd())
            return *it;
        return Errore{QStringLiteral("il file non si può leggere")};
    }

    QHash<QString, Esito<cad::MisureRapide>> risposte;
    QList<QPair<QString, cad::SceltaRapida>> chiamate;
};

// The 100 x 200 x 50 mm box opening along Z, parted at mid-height: each side 25 mm high, half
// of its 1,000,000 mm3, its own faces 100·200 + 2·(100+200)·25 mm2, its footprint 100 x 200.
inline cad::MisureRapide scatola() {
    cad::MisureRapide m;
    m.solidi = 1;
    m.solido = 1;
    m.apertura = cad::Asse::Z;
    m.pianoMm = 25;
    m.pianoAutomatico = true;
    m.matrice = cad::LatoParte{25, 500000, 100 * 200 + 2 * (100 + 200) * 25, {100, 200}};
    m.punzone = m.matrice;
    return m;
}

} // namespace offertix

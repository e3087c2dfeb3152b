#include "core/statopreventivo.h"

namespace offertix {

namespace {

struct Pubblicazione {
    const char* cosa;       // the figure, with its verb
    const char* confermato; // the same verb's past, for a figure of no model
    const char* finestra;   // the main window's button that opens the sheet, as it reads
};

Pubblicazione pubblicazione(FoglioPubblicato foglio) {
    switch (foglio) {
    case FoglioPubblicato::Lavorazioni:
        return {"Il costo di lavorazione è", "stato confermato", "1) Calcolo costi di lavorazione"};
    case FoglioPubblicato::Materiali:
        return {"Il costo dei materiali è", "stato confermato", "2) Calcolo costo dei materiali"};
    case FoglioPubblicato::Costi:
        return {"I costi aggiuntivi sono", "stati confermati", "3) Calcolo costi aggiuntivi"};
    }
    return {"", "", ""};
}

const std::optional<qint32>& modello(const StatoPreventivo& stato, FoglioPubblicato foglio) {
    switch (foglio) {
    case FoglioPubblicato::Lavorazioni:
        return stato.ModelloLavorazione;
    case FoglioPubblicato::Materiali:
        return stato.ModelloMateriali;
    case FoglioPubblicato::Costi:
        break;
    }
    return stato.ModelloCosti;
}

} // namespace

std::optional<QString> totaliDiAltroModello(const StatoPreventivo& stato,
                                            std::initializer_list<FoglioPubblicato> fogli) {
    for (const FoglioPubblicato foglio : fogli) {
        const std::optional<qint32>& pubblicato = modello(stato, foglio);
        if (!pubblicato || *pubblicato == stato.CodiceModello)
            continue;
        const Pubblicazione p = pubblicazione(foglio);
        // Code 0 is no model: the sheet was confirmed, or is to be, with none chosen.
        const QString di = *pubblicato == 0
                               ? QString::fromUtf8(p.confermato) + QStringLiteral(" senza un modello scelto")
                               : QStringLiteral("del modello %1").arg(*pubblicato);
        const QString per = stato.CodiceModello == 0
                                ? QStringLiteral("senza un modello scelto")
                                : QStringLiteral("per il modello %1").arg(stato.CodiceModello);
        return QStringLiteral("%1 %2: aprire «%3» %4 e confermare !")
            .arg(QString::fromUtf8(p.cosa), di, QString::fromUtf8(p.finestra), per);
    }
    return std::nullopt;
}

} // namespace offertix

#include "rates/riprezzo.h"

#include "rates/ricalcolo.h"
#include "store/archivio.h"

namespace offertix::Riprezzo {

offertix::Esito<Esito> modello(Archivio& archivio, qint32 codice, int revisione,
                               const RigaParametri& tariffe) {
    const auto copia = archivio.caricaRevisione(codice, revisione);
    if (!copia)
        return Errore{copia.errore()};
    if (!*copia)
        return Esito::Saltato; // the model went with its revisions
    const auto righe = Ricalcolo::righe(**copia, tariffe);
    if (!righe)
        return Errore{QStringLiteral("il modello %1 non si può ricalcolare con queste tariffe").arg(codice)};
    bool saltato = false;
    const auto scritto = archivio.inUnaTransazione([&]() -> offertix::Esito<void> {
        // The sheets first: the revision the summary keeps copies them as they are now.
        for (const auto& [foglio, riga] :
             {std::pair{Foglio::Lavorazioni, &righe->lavorazioni},
              std::pair{Foglio::Materiali, &righe->materiali}, std::pair{Foglio::Costi, &righe->costi}})
            if (auto e = archivio.salvaRiga(foglio, codice, *riga); !e)
                return e;
        const auto totali =
            archivio.salvaTotali(codice, righe->totali, OrigineRevisione::Riprezzo, revisione);
        if (!totali)
            return Errore{totali.errore()};
        if (!*totali) {
            // The sheets just written go back with the rest of the transaction.
            saltato = true;
            return Errore{QStringLiteral("modello cambiato da un altro programma")};
        }
        return {};
    });
    if (saltato)
        return Esito::Saltato;
    if (!scritto)
        return Errore{scritto.errore()};
    return Esito::Fatto;
}

} // namespace offertix::Riprezzo

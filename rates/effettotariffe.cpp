#include "rates/effettotariffe.h"

#include "rates/ricalcolo.h"
#include "store/archivio.h"

namespace offertix {

Esito<void> EffettoTariffe::scorri(const Archivio& archivio, const RigaParametri& riferimento,
                                   const Passo& passo, int* nonRicalcolabili, bool conCause) {
    int letti = 0;
    int saltati = 0;
    const auto esito = archivio.scorriUltimeRevisioni([&](const UltimaRevisione& u) {
        ++letti;
        const CopiaRevisione& copia = u.copia;
        const std::optional<double> totale = copia.revisione.importi.value(QStringLiteral("v11"));
        // The common case on a large register: confirmed under the very rates of reference.
        if (!copia.parametri || copia.parametri->p == riferimento.p || !totale) {
            if (!copia.parametri || !totale)
                ++saltati;
            return passo(nullptr, letti);
        }
        const std::optional<double> ricalcolato = Ricalcolo::totale(copia, riferimento);
        if (!ricalcolato) {
            ++saltati;
            return passo(nullptr, letti);
        }
        if (*ricalcolato == *totale)
            return passo(nullptr, letti);
        VoceEffetto v;
        v.codice = copia.revisione.codice;
        v.descr = u.descr;
        v.cliente = u.cliente;
        v.data = copia.revisione.data;
        v.revisione = copia.revisione.numero;
        v.totale = *totale;
        v.ricalcolato = *ricalcolato;
        if (conCause) {
            v.cause = Ricalcolo::cause(copia, riferimento, ricalcolato);
            v.causeNote = true;
        }
        return passo(&v, letti);
    });
    if (nonRicalcolabili)
        *nonRicalcolabili = saltati;
    return esito;
}

Esito<QList<int>> EffettoTariffe::cause(const Archivio& archivio, const VoceEffetto& voce,
                                        const RigaParametri& riferimento) {
    if (voce.causeNote)
        return voce.cause;
    const auto copia = archivio.caricaRevisione(voce.codice, voce.revisione);
    if (!copia)
        return Errore{copia.errore()};
    if (!*copia)
        return QList<int>{}; // gone meanwhile
    return Ricalcolo::cause(**copia, riferimento, voce.ricalcolato);
}

Esito<QList<VoceEffetto>> EffettoTariffe::elenca(const Archivio& archivio, const RigaParametri& riferimento) {
    QList<VoceEffetto> elenco;
    const auto esito = scorri(archivio, riferimento, [&](const VoceEffetto* v, int) {
        if (v)
            elenco.append(*v);
        return true;
    });
    if (!esito)
        return Errore{esito.errore()};
    return elenco;
}

} // namespace offertix

#include "rates/effettotariffe.h"

#include "rates/ricalcolo.h"
#include "store/archivio.h"

namespace offertix {

Esito<void> EffettoTariffe::scorri(const Archivio& archivio, const RigaParametri& riferimento,
                                   const Passo& passo, int* nonRicalcolabili) {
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
        v.cause = Ricalcolo::cause(copia, riferimento, ricalcolato);
        return passo(&v, letti);
    });
    if (nonRicalcolabili)
        *nonRicalcolabili = saltati;
    return esito;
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

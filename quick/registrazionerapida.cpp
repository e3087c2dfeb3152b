/*
 * Stores a new model in one transaction: it first claims a free code, then, when there is a quote,
 * writes the three sheet rows and the totals under that code. An Errore returned from any step
 * inside the lambda makes the whole registration fail.
 */
#include "quick/registrazionerapida.h"

#include "store/archivio.h"

#include <QFileInfo>
#include <limits>

namespace offertix::Rapido {

// Only the last extension goes: "base.v2.step" gives "base.v2".
QString descrizioneDi(const QString& file) {
    return QFileInfo(file).completeBaseName();
}

Esito<qint32> registra(Archivio& archivio, const QString& descrizione, const Preventivo* p) {
    // Zero means no code claimed yet; the loop and the check after it rely on this.
    qint32 codice = 0;
    const auto fatto = archivio.inUnaTransazione([&]() -> Esito<void> {
        // Another program may take the proposed code between the look and the insert (on a
        // server): the next one is tried, a few times.
        for (int tentativo = 0; tentativo < 5 && codice == 0; ++tentativo) {
            const auto prossimo = archivio.prossimoCodice();
            if (!prossimo)
                return Errore{prossimo.errore()};
            // Checked before the cast, as a larger value would not fit the qint32 code.
            if (*prossimo > std::numeric_limits<qint32>::max())
                return Errore{QStringLiteral("non ci sono più codici liberi")};
            const auto aggiunto = archivio.aggiungiModello(Modello{qint32(*prossimo), descrizione});
            if (!aggiunto)
                return Errore{aggiunto.errore()};
            // A false result is no error: the code was taken, so codice stays 0 and the next round
            // asks again.
            if (*aggiunto)
                codice = qint32(*prossimo);
        }
        if (codice == 0)
            return Errore{QStringLiteral("altri utenti stanno aggiungendo modelli: riprovare")};
        if (!p)
            return {};
        for (const auto& [foglio, riga] :
             {std::pair{Foglio::Lavorazioni, &p->rigaLavorazioni},
              std::pair{Foglio::Materiali, &p->rigaMateriali}, std::pair{Foglio::Costi, &p->rigaCosti}})
            if (auto e = archivio.salvaRiga(foglio, codice, *riga); !e)
                return e;
        const auto totali = archivio.salvaTotali(codice, p->rigaTotali, OrigineRevisione::PreventivoRapido);
        if (!totali)
            return Errore{totali.errore()};
        // The write went through but found no model, so this too has to fail the transaction.
        if (!*totali)
            return Errore{QStringLiteral("il modello appena creato non c'è più")};
        return {};
    });
    if (!fatto)
        return Errore{fatto.errore()};
    return codice;
}

} // namespace offertix::Rapido

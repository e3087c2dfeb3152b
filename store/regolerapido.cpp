// Archivio's row of the quick quote's rules (RegoleRapido, one row), stored as the shop's
// details are: the first row in table order, edited or added in one transaction.

#include "store/archivio.h"
#include "store/archiviointerno.h"
#include "store/motore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace offertix {

namespace {

const QStringList& colonneRegole() {
    static const QStringList c = {QStringLiteral("muro"), QStringLiteral("fondo"), QStringLiteral("fresato"),
                                  QStringLiteral("tornito"), QStringLiteral("rilavorare")};
    return c;
}

} // namespace

Esito<std::optional<RegoleRapido>> Archivio::leggiRegoleRapido() const {
    QSqlQuery& q =
        istruzione(QStringLiteral("SELECT muro, fondo, fresato, tornito, rilavorare FROM RegoleRapido "
                                  "ORDER BY %1 LIMIT 1")
                       .arg(m_motore->ordine()));
    struct Finisci {
        QSqlQuery& q;
        ~Finisci() { q.finish(); }
    } fine{q};
    if (!esegui(q))
        return errore(q);
    if (!q.next())
        return q.lastError().isValid() ? Esito<std::optional<RegoleRapido>>(errore(q))
                                       : std::optional<RegoleRapido>();
    // A column emptied outside the program keeps its default.
    RegoleRapido regole;
    double* valori[] = {&regole.muro, &regole.fondo, &regole.fresato, &regole.tornito, &regole.rilavorare};
    for (int i = 0; i < 5; ++i)
        if (!q.value(i).isNull())
            *valori[i] = q.value(i).toDouble();
    return std::optional<RegoleRapido>(regole);
}

Esito<void> Archivio::salvaRegoleRapido(const RegoleRapido& regole) {
    return inTransazione([&]() -> Esito<void> {
        // Two programs storing the first row of an empty table would add two.
        if (const QString blocco = m_motore->bloccaTabella(QStringLiteral("RegoleRapido")); !blocco.isEmpty())
            if (auto e = esegui(blocco); !e)
                return e;
        const QString ordine = m_motore->ordine();
        const auto scritto = scriviRiga(
            QStringLiteral("RegoleRapido"),
            QStringLiteral("%1 = (SELECT %1 FROM RegoleRapido ORDER BY %1 LIMIT 1)").arg(ordine), {},
            colonneRegole(), {regole.muro, regole.fondo, regole.fresato, regole.tornito, regole.rilavorare});
        if (!scritto)
            return Errore{scritto.errore()};
        return {};
    });
}

} // namespace offertix

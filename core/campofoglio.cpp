#include "core/campofoglio.h"

#include <QStringList>

namespace offertix {

const CampoFoglio* TabellaCampi::campo(const QString& nome) const {
    for (const CampoFoglio* c : campi)
        if (nome == QLatin1String(c->nome))
            return c;
    return nullptr;
}

namespace CampiFoglio {

QString testoLetto(const char* didascalia) {
    const QString testo = QString::fromUtf8(didascalia);
    QString letto;
    letto.reserve(testo.size());
    for (qsizetype i = 0; i < testo.size(); ++i) {
        // "&x" underlines x; "&&" shows one "&".
        if (testo[i] == QLatin1Char('&') && i + 1 < testo.size())
            ++i;
        letto += testo[i];
    }
    return letto.trimmed();
}

QString nomeCampo(const TabellaCampi& tabella, const QString& nome) {
    const CampoFoglio* c = tabella.campo(nome);
    if (!c)
        return nome;
    QStringList dove;
    if (c->cornice)
        dove << testoLetto(c->cornice->titolo);
    if (c->pagina)
        dove << testoLetto(c->pagina->titolo);
    QString testo = QStringLiteral("«%1»").arg(testoLetto(c->didascalia));
    if (!dove.isEmpty())
        testo += QStringLiteral(" (\"%1\")").arg(dove.join(QStringLiteral("\", \"")));
    return testo;
}

} // namespace CampiFoglio
} // namespace offertix

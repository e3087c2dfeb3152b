#include "history/spiegazione.h"

#include "core/numeri.h"
#include "core/statopreventivo.h"
#include "history/confronto.h"
#include "sheets/calcolocosti.h"
#include "sheets/calcololavorazioni.h"
#include "sheets/calcolomateriali.h"
#include "summary/riepilogo.h"

#include <cmath>

namespace offertix::Spiegazione {

namespace {

// A frozen row as the texts its sheet would show: an empty column an empty text.
Testi testi(const std::optional<Riga>& riga, int campi) {
    Testi t;
    for (int n = 1; n <= campi; ++n) {
        const std::optional<double> v = riga ? riga->value(QStringLiteral("v%1").arg(n)) : std::nullopt;
        t.insert(QStringLiteral("txt%1").arg(n), v ? Numeri::mostra(*v).value_or(QString()) : QString());
    }
    return t;
}

void raccogli(Importi& importi, const QString& tabella, const Testi& t) {
    for (auto it = t.cbegin(); it != t.cend(); ++it)
        if (const auto v = Numeri::leggi(it.value()))
            importi.insert(tabella + QStringLiteral(".v") + it.key().mid(3), *v);
}

std::optional<double> campo(const Testi& t, const char* nome) {
    return Numeri::leggi(t.value(QLatin1String(nome)));
}

} // namespace

Importi importi(const CopiaRevisione& copia) {
    Importi esito;
    StatoPreventivo stato;

    // Machining: its fields zero-filled, as its calculation runs.
    Testi lavorazioni = testi(copia.lavorazioni, 35);
    for (QString& v : lavorazioni)
        if (v.isEmpty())
            v = QStringLiteral("0");
    if (Lavorazioni::calcola(lavorazioni, copia.parametri))
        return esito;
    raccogli(esito, QStringLiteral("Lavorazioni"), lavorazioni);
    const auto costo = campo(lavorazioni, Lavorazioni::TotaleStampo);
    const auto volMatrice = campo(lavorazioni, Lavorazioni::Matrice.calcolato);
    const auto volPunzone = campo(lavorazioni, Lavorazioni::Punzone.calcolato);
    if (!costo || !volMatrice || !volPunzone)
        return esito;
    stato.CostoLavorazione = *costo;

    // Materials, with the sheet's three choices as stored.
    Testi materiali = testi(copia.materiali, 23);
    Materiali::Membri membri;
    if (copia.materiali) {
        membri.P1 = copia.materiali->value(QStringLiteral("p1"));
        membri.P2 = copia.materiali->value(QStringLiteral("p2"));
        const auto p3 = copia.materiali->value(QStringLiteral("p3"));
        membri.P3 = p3 ? std::optional<qint32>(qint32(*p3)) : std::nullopt;
    }
    Materiali::Totali totali;
    if (Materiali::calcola(materiali, copia.parametri, *volMatrice, *volPunzone, membri) ||
        Materiali::totali(materiali, totali))
        return esito;
    raccogli(esito, QStringLiteral("Materiali"), materiali);
    stato.CostoTotMateriali = totali.CostoTotMateriali;
    stato.CostoMateriali = totali.CostoMateriali;
    stato.CostoPortastampo = totali.CostoPortastampo;
    stato.CostoNormalizzati = totali.CostoNormalizzati;
    stato.CostoIniezione = totali.CostoIniezione;
    stato.CostoTrattamenti = totali.CostoTrattamenti;

    // Additional costs over the two totals just published.
    Testi costi = testi(copia.costi, 5);
    if (Costi::calcola(costi, copia.parametri, stato))
        return esito;
    raccogli(esito, QStringLiteral("Costi"), costi);
    const auto progettazione = campo(costi, Costi::Progettazione.nome);
    if (!progettazione)
        return esito;
    stato.CostoProgettazione = *progettazione;

    Testi riepilogo = testi(std::nullopt, 11);
    if (Riepilogo::aggiorna(stato, riepilogo))
        return esito;
    raccogli(esito, QStringLiteral("Totali"), riepilogo);
    return esito;
}

namespace {

// The older copy with one value taken from the newer one.
CopiaRevisione conUnValore(const CopiaRevisione& vecchia, const CopiaRevisione& nuova,
                           const Confronto::Differenza& d) {
    CopiaRevisione c = vecchia;
    auto sostituisci = [&d](std::optional<Riga>& riga, const std::optional<Riga>& da) {
        if (!riga)
            riga = Riga{};
        (*riga)[d.colonna] = da ? da->value(d.colonna) : std::nullopt;
    };
    if (d.tabella == QLatin1String("Lavorazioni"))
        sostituisci(c.lavorazioni, nuova.lavorazioni);
    else if (d.tabella == QLatin1String("Materiali"))
        sostituisci(c.materiali, nuova.materiali);
    else if (d.tabella == QLatin1String("Costi"))
        sostituisci(c.costi, nuova.costi);
    else if (d.tabella == QLatin1String("Parametri")) {
        const int n = d.colonna.mid(1).toInt();
        if (!c.parametri)
            c.parametri = RigaParametri{};
        if (n >= 1 && n <= NumeroParametri)
            c.parametri->p[size_t(n - 1)] =
                nuova.parametri ? nuova.parametri->p[size_t(n - 1)] : std::nullopt;
    }
    return c;
}

} // namespace

QList<Motivo> motivi(const CopiaRevisione& vecchia, const CopiaRevisione& nuova) {
    const Importi prima = importi(vecchia);
    const Importi dopo = importi(nuova);

    // Each value that differs, alone on the older copy. A column a calculation rewrites changes
    // nothing this way, so only inputs and rates keep a share.
    QList<std::pair<Confronto::Differenza, Importi>> soli;
    for (const Confronto::Differenza& d : Confronto::differenze(vecchia, nuova))
        if (d.tabella != QLatin1String("Totali"))
            soli.append({d, importi(conUnValore(vecchia, nuova, d))});

    QList<Motivo> esito;
    // In a fixed order: the sheets, then the summary, each by its field number.
    QStringList chiavi = dopo.keys();
    for (const QString& k : prima.keys())
        if (!chiavi.contains(k))
            chiavi << k;
    const auto ordine = [](const QString& k) {
        static const QStringList tabelle{"Lavorazioni", "Materiali", "Costi", "Totali"};
        const qsizetype punto = k.indexOf(QLatin1Char('.'));
        return std::pair{tabelle.indexOf(k.left(punto)), k.mid(punto + 2).toInt()};
    };
    std::sort(chiavi.begin(), chiavi.end(),
              [&](const QString& a, const QString& b) { return ordine(a) < ordine(b); });

    for (const QString& k : chiavi) {
        if (!prima.contains(k) || !dopo.contains(k) || prima.value(k) == dopo.value(k))
            continue;
        Motivo m{k, prima.value(k), dopo.value(k), {}, 0};
        double spiegato = 0;
        for (const auto& [d, importiSoli] : soli) {
            if (!importiSoli.contains(k))
                continue;
            const double effetto = importiSoli.value(k) - m.vecchio;
            if (effetto != 0) {
                m.quote.append({d.tabella, d.colonna, effetto});
                spiegato += effetto;
            }
        }
        m.congiunto = (m.nuovo - m.vecchio) - spiegato;
        esito.append(m);
    }
    return esito;
}

} // namespace offertix::Spiegazione

#include "history/spiegazione.h"

#include "core/numeri.h"
#include "core/statopreventivo.h"
#include "history/confronto.h"
#include "sheets/calcolocosti.h"
#include "sheets/calcololavorazioni.h"
#include "sheets/calcolomateriali.h"
#include "summary/riepilogo.h"

#include <array>
#include <cmath>

namespace offertix::Spiegazione {

namespace {

// A frozen row as the texts its sheet would show: an empty column an empty text.
Testi testi(const std::optional<Riga>& riga, int campi) {
    // The names, made once: a listing of every model's last revision recomputes thousands.
    constexpr int Massimo = 35;
    static const auto nomi = [] {
        std::array<std::pair<QString, QString>, Massimo> n;
        for (int i = 0; i < Massimo; ++i)
            n[size_t(i)] = {QStringLiteral("v%1").arg(i + 1), QStringLiteral("txt%1").arg(i + 1)};
        return n;
    }();
    Q_ASSERT(campi <= Massimo);
    Testi t;
    for (int i = 0; i < campi; ++i) {
        const auto& [colonna, campo] = nomi[size_t(i)];
        const std::optional<double> v = riga ? riga->value(colonna) : std::nullopt;
        t.insert(campo, v ? Numeri::mostra(*v).value_or(QString()) : QString());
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

// Each calculation's own trace, when one is asked for.
struct Tracce {
    Traccia lavorazioni, materiali, costi, riepilogo;
};

// The sheets' calculations in the order they publish to one another, over the frozen copies.
// With soloTotale only "Totali.v11" is gathered: the sheets' own amounts are computed all the same
// (each step reads what the earlier ones wrote), but not read back one by one.
Importi catena(const CopiaRevisione& copia, Tracce* tracce, Testi* testiRiepilogo, bool soloTotale = false) {
    Importi esito;
    const auto raccogli = [&](Importi& importi, const QString& tabella, const Testi& t) {
        if (!soloTotale)
            Spiegazione::raccogli(importi, tabella, t);
    };
    StatoPreventivo stato;

    // Machining: its fields zero-filled, as its calculation runs.
    Testi lavorazioni = testi(copia.lavorazioni, 35);
    for (QString& v : lavorazioni)
        if (v.isEmpty())
            v = QStringLiteral("0");
    if (Lavorazioni::calcolaTracciato(lavorazioni, copia.parametri, tracce ? &tracce->lavorazioni : nullptr))
        return esito;
    raccogli(esito, QStringLiteral("Lavorazioni"), lavorazioni);
    const auto costo = campo(lavorazioni, Lavorazioni::TotaleStampo.nome);
    const auto volMatrice = campo(lavorazioni, Lavorazioni::Matrice.calcolato.nome);
    const auto volPunzone = campo(lavorazioni, Lavorazioni::Punzone.calcolato.nome);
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
    if (Materiali::calcolaTracciato(materiali, copia.parametri, *volMatrice, *volPunzone, membri,
                                    tracce ? &tracce->materiali : nullptr) ||
        Materiali::totaliTracciato(materiali, totali, tracce ? &tracce->materiali : nullptr))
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
    if (Costi::calcolaTracciato(costi, copia.parametri, stato, tracce ? &tracce->costi : nullptr))
        return esito;
    raccogli(esito, QStringLiteral("Costi"), costi);
    const auto progettazione = campo(costi, Costi::Progettazione.nome);
    if (!progettazione)
        return esito;
    stato.CostoProgettazione = *progettazione;

    Testi riepilogo = testi(std::nullopt, 11);
    const auto guasto = Riepilogo::aggiornaTracciato(stato, riepilogo, tracce ? &tracce->riepilogo : nullptr);
    if (testiRiepilogo)
        *testiRiepilogo = riepilogo;
    if (guasto)
        return esito;
    if (soloTotale) {
        if (const auto totale = campo(riepilogo, "txt11"))
            esito.insert(QStringLiteral("Totali.v11"), *totale);
        return esito;
    }
    raccogli(esito, QStringLiteral("Totali"), riepilogo);
    return esito;
}

} // namespace

Importi importi(const CopiaRevisione& copia) {
    return catena(copia, nullptr, nullptr);
}

std::optional<double> totale(const CopiaRevisione& copia) {
    const Importi i = catena(copia, nullptr, nullptr, true);
    const auto it = i.constFind(QStringLiteral("Totali.v11"));
    return it == i.cend() ? std::nullopt : std::optional<double>(*it);
}

Traccia traccia(const CopiaRevisione& copia, const Confronto::Didascalie& didascalie, Testi* riepilogo) {
    Tracce t;
    // A sheet's field named by its column's heading ("Lavorazioni.v7"), as the comparison does.
    const auto nomi = [&didascalie](const QString& foglio) {
        return [&didascalie, foglio](const QString& campo) {
            return Confronto::didascalia(didascalie, foglio, QLatin1Char('v') + campo.mid(3));
        };
    };
    t.lavorazioni.nomeCampo = nomi(QStringLiteral("Lavorazioni"));
    t.materiali.nomeCampo = nomi(QStringLiteral("Materiali"));
    t.costi.nomeCampo = nomi(QStringLiteral("Costi"));
    t.riepilogo.nomeCampo = nomi(QStringLiteral("Totali"));
    catena(copia, &t, riepilogo);

    Traccia tutto;
    tutto.nomeCampo = t.riepilogo.nomeCampo;
    tutto.innesta(t.lavorazioni, QStringLiteral("Lavorazioni"));
    tutto.innesta(t.materiali, QStringLiteral("Materiali"));
    const int costiInizio = tutto.innesta(t.costi, QStringLiteral("Costi"));
    tutto.innesta(t.riepilogo, QString());

    // What a sheet published enters the summary as a plain number: each is explained by the step
    // of its sheet that computed it, where one did.
    const int aggiuntivi = tutto.passoDi(QStringLiteral("Costi.txt5"));
    const auto passoDi = [&](const QString& membro) -> int {
        if (membro == QLatin1String("CostoLavorazione"))
            return tutto.passoDi(QStringLiteral("Lavorazioni.txt35"));
        if (membro == QLatin1String("CostoProgettazione"))
            return tutto.passoDi(QStringLiteral("Costi.txt2"));
        if (const int materiali = tutto.passoDi(QStringLiteral("Materiali.") + membro); materiali >= 0)
            return materiali;
        if (aggiuntivi >= 0 && membro == QLatin1String("CostoCarrelli"))
            return tutto.passi().at(aggiuntivi).operandi.value(0).passo;
        if (aggiuntivi >= 0 && membro == QLatin1String("CostoAggiuntivi"))
            return tutto.passi().at(aggiuntivi).operandi.value(1).passo;
        return -1;
    };
    for (int i = costiInizio; i < int(tutto.passi().size()); ++i) {
        const QList<Operando>& operandi = tutto.passi().at(i).operandi;
        for (int o = 0; o < int(operandi.size()); ++o)
            if (operandi[o].origine.tipo == Origine::Tipo::Pubblicato && operandi[o].passo < 0)
                if (const int origine = passoDi(operandi[o].origine.nome); origine >= 0 && origine < i)
                    tutto.collega(i, o, origine);
    }
    return tutto;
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

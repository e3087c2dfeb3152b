#include "import/importazione.h"

#include "import/cartellaimportazione.h"
#include "store/archivio.h"
#include "store/caricamento.h"
#include "store/collegamento.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace offertix {

namespace {

using Jet::Tipo;
using Jet::Valore;

struct Destinazione {
    QString tabella;
    QStringList colonne; // codice first
    bool perModello = true;
    std::optional<Foglio> foglio; // the sheet tables
};

QList<Destinazione> destinazioni() {
    QList<Destinazione> d;
    d << Destinazione{
        QStringLiteral("Modello"), {QStringLiteral("codice"), QStringLiteral("descr")}, true, {}};
    QStringList parametri{QStringLiteral("codice")};
    for (int i = 1; i <= NumeroParametri; ++i)
        parametri << QStringLiteral("p%1").arg(i);
    d << Destinazione{QStringLiteral("Parametri"), parametri, false, {}};
    for (Foglio f : {Foglio::Costi, Foglio::Lavorazioni, Foglio::Materiali, Foglio::Totali})
        d << Destinazione{Archivio::nomeTabella(f),
                          QStringList{QStringLiteral("codice")} + Archivio::colonne(f), true, f};
    return d;
}

// A double in its shortest exact form, free of any locale.
QString esatto(double v) {
    char buffer[64];
    const auto fine = std::to_chars(buffer, buffer + sizeof buffer, v);
    return QString::fromLatin1(buffer, int(fine.ptr - buffer));
}

QString valuta(qint64 decimillesimi) {
    const bool negativo = decimillesimi < 0;
    const quint64 assoluto = negativo ? quint64(0) - quint64(decimillesimi) : quint64(decimillesimi);
    return QStringLiteral("%1%2.%3")
        .arg(negativo ? QStringLiteral("-") : QString())
        .arg(assoluto / 10000)
        .arg(assoluto % 10000, 4, 10, QLatin1Char('0'));
}

// The value as the file holds it, for the report.
QString comeNelFile(const Jet::Colonna& col, const Valore& v) {
    switch (v.genere) {
    case Valore::Genere::Nullo:
        return QStringLiteral("(vuoto)");
    case Valore::Genere::Intero:
        if (Tipo(col.tipo) == Tipo::Valuta)
            return valuta(v.intero);
        if (Tipo(col.tipo) == Tipo::Booleano)
            return v.intero ? QStringLiteral("Sì") : QStringLiteral("No");
        return QString::number(v.intero);
    case Valore::Genere::Reale:
        return esatto(v.reale);
    case Valore::Genere::Testo:
        return QLatin1Char('"') + v.testo + QLatin1Char('"');
    case Valore::Genere::Illeggibile:
        return QLatin1Char('(') + v.testo + QLatin1Char(')');
    }
    return {};
}

// A text written as a number with the separator decimale whose value is beyond the largest
// double (1e309). One that only rounds to 0 or to a denormal (1e-400) is not.
bool troppoGrande(const QString& testo, QChar decimale) {
    static const QRegularExpression virgola(QStringLiteral("^[+-]?(\\d*),?(\\d*)(?:[eE]([+-]?\\d+))?$"));
    static const QRegularExpression punto(QStringLiteral("^[+-]?(\\d*)\\.?(\\d*)(?:[eE]([+-]?\\d+))?$"));
    const auto forma = (decimale == QLatin1Char(',') ? virgola : punto).match(testo.trimmed());
    if (!forma.hasMatch())
        return false;
    // The power of ten of the first significant digit.
    const QString intera = forma.captured(1), frazione = forma.captured(2);
    bool ok = true;
    const qint64 esponente = forma.captured(3).isEmpty() ? 0 : forma.captured(3).toLongLong(&ok);
    if (!ok)
        return !forma.captured(3).startsWith(QLatin1Char('-'));
    const qsizetype primaIntera = intera.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
    const qsizetype primaFrazione = frazione.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
    if (primaIntera < 0 && primaFrazione < 0)
        return false; // zero
    const qint64 potenza =
        (primaIntera >= 0 ? qint64(intera.size() - primaIntera - 1) : -qint64(primaFrazione) - 1) + esponente;
    return potenza >= 308;
}

struct Numero {
    std::optional<double> valore;
    QString motivo;     // not empty: the value cannot be taken over
    bool spazi = false; // a text of blanks only, taken as empty
};

Numero comeNumero(const Jet::Colonna& col, const Valore& v, QChar decimale) {
    switch (v.genere) {
    case Valore::Genere::Nullo:
        return {};
    case Valore::Genere::Illeggibile:
        return {{}, QStringLiteral("il file lo conserva in una forma che non si legge")};
    case Valore::Genere::Testo: {
        if (v.testo.isEmpty())
            return {}; // an empty text is what an empty field stores: NULL
        if (v.testo.trimmed().isEmpty())
            return {{}, {}, true};
        const auto n = Importazione::leggiNumero(v.testo, decimale);
        if (!n && troppoGrande(v.testo, decimale))
            return {{}, QStringLiteral("è un numero troppo grande (il limite è circa 1,8E+308)")};
        if (!n)
            return {
                {},
                QStringLiteral("non è un numero scritto con il separatore decimale \"%1\"").arg(decimale)};
        return {n, {}};
    }
    case Valore::Genere::Reale:
        switch (Tipo(col.tipo)) {
        case Tipo::Singolo:
        case Tipo::Doppio:
            if (!std::isfinite(v.reale))
                return {{}, QStringLiteral("non è un numero finito")};
            return {v.reale, {}};
        default:
            return {{}, QStringLiteral("il tipo %1 non contiene un numero").arg(Jet::nomeTipo(col.tipo))};
        }
    case Valore::Genere::Intero:
        switch (Tipo(col.tipo)) {
        case Tipo::Byte:
        case Tipo::Intero:
        case Tipo::Lungo:
            return {double(v.intero), {}};
        case Tipo::Valuta:
            // Ten-thousandths, exact up to 2^53; the division rounds once, to the nearest.
            return {double(v.intero) / 10000.0, {}};
        default:
            return {{}, QStringLiteral("il tipo %1 non contiene un numero").arg(Jet::nomeTipo(col.tipo))};
        }
    }
    return {};
}

struct Codice {
    std::optional<qint32> valore;
    QString motivo;
};

Codice comeCodice(const Jet::Colonna& col, const Valore& v, QChar decimale) {
    if (v.genere == Valore::Genere::Nullo)
        return {{}, QStringLiteral("la riga non ha codice")};
    const Numero n = comeNumero(col, v, decimale);
    if (!n.motivo.isEmpty())
        return {{}, n.motivo};
    if (!n.valore)
        return {{}, QStringLiteral("la riga non ha codice")};
    const double d = *n.valore;
    if (d != std::floor(d) || d < std::numeric_limits<qint32>::min() ||
        d > std::numeric_limits<qint32>::max())
        return {{}, QStringLiteral("non è un codice intero fra -2147483648 e 2147483647")};
    return {qint32(d), {}};
}

struct Testo {
    QString valore;
    QString motivo;
};

Testo comeTesto(const Jet::Colonna& col, const Valore& v) {
    switch (v.genere) {
    case Valore::Genere::Nullo:
        return {};
    case Valore::Genere::Testo:
        return {v.testo, {}};
    case Valore::Genere::Illeggibile:
        return {{}, QStringLiteral("il file lo conserva in una forma che non si legge")};
    default:
        return {{}, QStringLiteral("il tipo %1 non contiene un testo").arg(Jet::nomeTipo(col.tipo))};
    }
}

// How one table of this program is fed from the file.
struct Mappa {
    Destinazione d;
    qsizetype tabella = -1; // in the source's tables; -1: not in the file
    QList<int> sorgente;    // the file's column for each of d.colonne, -1 for none
    QList<int> inPiu;       // the file's columns this program does not have
};

// A row as it is to be written.
struct Convertita {
    bool buona = true;
    qint32 codice = 0;
    QString descr;
    std::vector<std::optional<double>> valori; // d.colonne without codice
};

// Converts a row (number n, from 0). With r it reports what the row leaves behind or what
// refuses it, and visti catches a repeated code.
Convertita converti(const Mappa& m, const Jet::Tabella& t, const QList<Valore>& riga, qsizetype n,
                    QChar decimale, Resoconto* r, QHash<qint32, qsizetype>* visti) {
    const Destinazione& d = m.d;
    const QList<int>& sorgente = m.sorgente;
    Convertita c;
    c.valori.resize(size_t(d.colonne.size() - 1));
    QString codiceNelFile;
    if (r && sorgente[0] >= 0) {
        const Valore& v = riga[sorgente[0]];
        codiceNelFile =
            v.genere == Valore::Genere::Nullo ? QString() : comeNelFile(t.colonne[sorgente[0]], v);
        if (v.genere == Valore::Genere::Testo)
            codiceNelFile = v.testo;
    }
    auto segnala = [&](QList<ValoreSegnalato> Resoconto::*dove, int colonna, const QString& motivo) {
        if (r)
            (r->*dove) << ValoreSegnalato{d.tabella, codiceNelFile, t.colonne[colonna].nome,
                                          comeNelFile(t.colonne[colonna], riga[colonna]), motivo};
    };
    if (sorgente[0] >= 0) {
        const Codice codice = comeCodice(t.colonne[sorgente[0]], riga[sorgente[0]], decimale);
        if (codice.valore) {
            c.codice = *codice.valore;
        } else if (d.perModello) {
            segnala(&Resoconto::ostacoli, sorgente[0], codice.motivo);
            c.buona = false;
        } else if (riga[sorgente[0]].genere == Valore::Genere::Nullo) {
            segnala(&Resoconto::nonRipresi, sorgente[0], QStringLiteral("scritto come 0"));
        } else {
            segnala(&Resoconto::ostacoli, sorgente[0], codice.motivo);
            c.buona = false;
        }
    }
    if (c.buona && d.perModello && visti) {
        if (visti->contains(c.codice)) {
            if (r)
                r->ostacoli << ValoreSegnalato{d.tabella, codiceNelFile, t.colonne[sorgente[0]].nome,
                                               codiceNelFile,
                                               QStringLiteral("codice ripetuto nelle righe %1 e %2")
                                                   .arg(visti->value(c.codice))
                                                   .arg(n + 1)};
            c.buona = false;
        } else {
            visti->insert(c.codice, n + 1);
        }
    }
    for (int k = 1; k < d.colonne.size(); ++k) {
        const int s = sorgente[k];
        if (s < 0)
            continue;
        if (d.colonne[k] == QLatin1String("descr")) { // the only text column
            Testo tx = comeTesto(t.colonne[s], riga[s]);
            if (!tx.motivo.isEmpty()) {
                segnala(&Resoconto::ostacoli, s, tx.motivo);
                c.buona = false;
            }
            c.descr = std::move(tx.valore);
            continue;
        }
        const Numero num = comeNumero(t.colonne[s], riga[s], decimale);
        if (!num.motivo.isEmpty()) {
            segnala(&Resoconto::ostacoli, s, num.motivo);
            c.buona = false;
        } else if (num.spazi) {
            segnala(&Resoconto::nonRipresi, s, QStringLiteral("solo spazi: ripreso vuoto"));
        }
        c.valori[size_t(k - 1)] = num.valore;
    }
    if (r)
        for (int s : m.inPiu)
            if (riga[s].genere != Valore::Genere::Nullo)
                segnala(&Resoconto::nonRipresi, s, QStringLiteral("colonna non ripresa"));
    return c;
}

qsizetype trova(const Jet::Sorgente& dati, const QString& nome) {
    const QList<Jet::Tabella>& tabelle = dati.tabelle();
    for (qsizetype i = 0; i < tabelle.size(); ++i)
        if (tabelle[i].nome.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The first pass over the file: how each table is fed, and the report of every row, without
// keeping any.
struct Esame {
    QList<Mappa> mappe;
    Resoconto resoconto;
    QSet<qint32> modelli;    // the codes of the models taken over
    bool conModelli = false; // the file has a Modello table, so modelli says what is there
};

Esito<Esame> esamina(const Jet::Sorgente& dati, QChar decimale) {
    Esame esame;
    Resoconto& r = esame.resoconto;
    for (const Destinazione& d : destinazioni()) {
        Mappa m{d, trova(dati, d.tabella), {}, {}};
        if (m.tabella < 0) {
            r.avvisi << QStringLiteral("La tabella %1 non c'è nel file: resta vuota.").arg(d.tabella);
            r.righe << qMakePair(d.tabella, qsizetype(0));
            esame.mappe << m;
            continue;
        }
        const Jet::Tabella& t = dati.tabelle()[m.tabella];
        for (const QString& c : d.colonne) {
            int trovata = -1;
            for (int i = 0; i < t.colonne.size(); ++i)
                if (t.colonne[i].nome.compare(c, Qt::CaseInsensitive) == 0)
                    trovata = i;
            m.sorgente << trovata;
            if (trovata < 0)
                r.avvisi << QStringLiteral("Nella tabella %1 manca la colonna %2: resta vuota in ogni riga.")
                                .arg(d.tabella, c);
        }
        for (int i = 0; i < t.colonne.size(); ++i) {
            if (!m.sorgente.contains(i)) {
                m.inPiu << i;
                r.avvisi << QStringLiteral(
                                "Nella tabella %1 la colonna %2 (%3) non è di Offertix: non è ripresa.")
                                .arg(d.tabella, t.colonne[i].nome, Jet::nomeTipo(t.colonne[i].tipo));
            }
        }
        if (m.sorgente[0] < 0 && d.perModello && dati.numeroRighe(m.tabella) > 0) {
            r.ostacoli << ValoreSegnalato{
                d.tabella,
                {},
                QStringLiteral("codice"),
                {},
                QStringLiteral("senza la colonna codice le righe non sono di nessun modello")};
            m.tabella = -1;
            esame.mappe << m;
            continue;
        }
        QHash<qint32, qsizetype> visti;            // code -> row number (from 1)
        QList<qint32> senzaModello;                // codes of sheet rows whose model is not in the file
        QHash<qint32, QList<qsizetype>> parametri; // code -> its rows (from 1)
        qsizetype n = 0, scritte = 0;
        const auto lette = dati.righe(m.tabella, [&](const QList<Valore>& riga) {
            const qsizetype numero = n;
            const Convertita c = converti(m, t, riga, n++, decimale, &r, &visti);
            if (!c.buona)
                return;
            ++scritte;
            if (d.tabella == QLatin1String("Modello"))
                esame.modelli.insert(c.codice);
            else if (d.foglio && esame.conModelli && !esame.modelli.contains(c.codice))
                senzaModello << c.codice;
            else if (!d.perModello)
                parametri[c.codice] << numero + 1;
        });
        if (!lette)
            return Errore{lette.errore()};
        if (d.tabella == QLatin1String("Modello"))
            esame.conModelli = true;
        r.righe << qMakePair(d.tabella, scritte);
        // Taken over as they are, but said: the program shows a sheet row only with its model,
        // and uses the first parameter row only.
        if (!senzaModello.isEmpty()) {
            QStringList codici;
            for (qint32 c : senzaModello.mid(0, 10))
                codici << QString::number(c);
            if (senzaModello.size() > 10)
                codici << QStringLiteral("…");
            r.avvisi << QStringLiteral(
                            "Nella tabella %1 %2 righe sono di modelli che non ci sono (codici %3): "
                            "sono riprese, ma il programma non le mostra.")
                            .arg(d.tabella)
                            .arg(senzaModello.size())
                            .arg(codici.join(QStringLiteral(", ")));
        }
        if (!d.perModello && scritte > 1) {
            QStringList ripetuti;
            for (auto p = parametri.cbegin(); p != parametri.cend(); ++p) {
                if (p->size() < 2)
                    continue;
                QStringList righe;
                for (qsizetype riga : *p)
                    righe << QString::number(riga);
                ripetuti << QStringLiteral("il codice %1 è nelle righe %2")
                                .arg(p.key())
                                .arg(righe.join(QStringLiteral(", ")));
            }
            ripetuti.sort();
            r.avvisi << QStringLiteral("La tabella %1 ha %2 righe%3: il programma usa solo la prima.")
                            .arg(d.tabella)
                            .arg(scritte)
                            .arg(ripetuti.isEmpty()
                                     ? QString()
                                     : QStringLiteral(" (") + ripetuti.join(QStringLiteral("; ")) +
                                           QLatin1Char(')'));
        }
        esame.mappe << m;
    }
    for (const QString& altra : dati.altreTabelle())
        r.avvisi << QStringLiteral("La tabella %1 non è di Offertix: non è ripresa.").arg(altra);
    return esame;
}

// The second pass: the rows converted again and written as they come, table by table in the
// order of the tables of this program.
Esito<void> carica(Caricamento& c, const Jet::Sorgente& dati, const QList<Mappa>& mappe, QChar decimale) {
    for (const Mappa& m : mappe) {
        if (m.tabella < 0)
            continue;
        const Jet::Tabella& t = dati.tabelle()[m.tabella];
        Esito<void> esito;
        qsizetype n = 0;
        RigaParametri p;
        const auto lette = dati.righe(m.tabella, [&](const QList<Valore>& riga) {
            if (!esito)
                return;
            const Convertita v = converti(m, t, riga, n++, decimale, nullptr, nullptr);
            if (!v.buona)
                return; // not reached: a refused row refuses the whole import
            if (m.d.tabella == QLatin1String("Modello")) {
                esito = c.aggiungiModello(Modello{v.codice, v.descr});
            } else if (!m.d.perModello) {
                p.codice = v.codice;
                for (int i = 0; i < NumeroParametri; ++i)
                    p.p[size_t(i)] = v.valori[size_t(i)];
                esito = c.aggiungiParametri(p);
            } else {
                esito = c.aggiungiRiga(*m.d.foglio, v.codice, v.valori);
            }
        });
        if (!lette)
            return lette;
        if (!esito)
            return esito;
    }
    return c.concludi();
}

// The register on a PostgreSQL server: its tables made or checked as the program does, then
// every row in one transaction, into a register that holds no model yet.
Esito<void> scriviSulServer(const Jet::Sorgente& dati, const QList<Mappa>& mappe, QChar decimale,
                            const Collegamento& server) {
    if (auto aperto = Archivio::apriServer(server.stringa, server.nome); !aperto)
        return Errore{QStringLiteral("il registro sul server %1 non si può usare: %2")
                          .arg(server.nome, aperto.errore())};
    auto caricamento = Caricamento::apriServer(server.stringa);
    if (!caricamento)
        return Errore{caricamento.errore()};
    if (auto e = carica(**caricamento, dati, mappe, decimale); !e)
        return Errore{QStringLiteral("sul server non è stato scritto nulla: %1").arg(e.errore())};
    return {};
}

Esito<void> scrivi(const Jet::Sorgente& dati, const QList<Mappa>& mappe, QChar decimale,
                   const QString& destinazione, CartellaImportazione* lavoro) {
    if (Importazione::suServer(destinazione)) {
        const auto server = Collegamento::leggi(destinazione);
        if (!server)
            return Errore{server.errore()};
        return scriviSulServer(dati, mappe, decimale, *server);
    }
    const QFileInfo info(destinazione);
    if (info.exists() || info.isSymLink())
        return Errore{QStringLiteral("il file %1 esiste già: l'importazione non lo sovrascrive")
                          .arg(QDir::toNativeSeparators(destinazione))};
    const QDir cartella = info.absoluteDir();
    if (!cartella.exists())
        return Errore{QStringLiteral("la cartella %1 non esiste")
                          .arg(QDir::toNativeSeparators(cartella.absolutePath()))};
    // Built in the importer's own folder beside the target, so that the last step is a rename
    // on one file system and whatever stops the import leaves nothing beside the target.
    std::unique_ptr<CartellaImportazione> propria;
    if (!lavoro) {
        auto preparata = CartellaImportazione::prepara(destinazione);
        if (!preparata)
            return Errore{preparata.errore()};
        propria = std::move(preparata).valore();
        lavoro = propria.get();
    }
    const QString temporaneo = lavoro->database();
    const Esito<void> scritto = [&]() -> Esito<void> {
        // The file with its tables, made and checked as the program makes any new one.
        if (auto aperto = Archivio::apri(temporaneo); !aperto)
            return Errore{aperto.errore()};
        auto caricamento = Caricamento::apri(temporaneo);
        if (!caricamento)
            return Errore{caricamento.errore()};
        return carica(**caricamento, dati, mappe, decimale);
    }();
    if (!scritto)
        return Errore{QStringLiteral("il nuovo file non si è potuto scrivere: %1").arg(scritto.errore())};
    return lavoro->mettiAlPosto(destinazione);
}

QString riga(const ValoreSegnalato& v) {
    return QStringLiteral("  %1, codice %2, colonna %3: %4 (%5)")
        .arg(v.tabella, v.codice.isEmpty() ? QStringLiteral("-") : v.codice, v.colonna,
             v.testo.isEmpty() ? QStringLiteral("-") : v.testo, v.motivo);
}

} // namespace

QString Resoconto::testo() const {
    QStringList righeTesto;
    if (!errore.isEmpty())
        righeTesto << QStringLiteral("Importazione non riuscita: %1.").arg(errore);
    else if (!ostacoli.isEmpty())
        righeTesto << QStringLiteral(
                          "Importazione rifiutata: %1 valori non si possono riprendere esattamente; "
                          "nessun file è stato scritto.")
                          .arg(ostacoli.size());
    if (!ostacoli.isEmpty()) {
        righeTesto << QStringLiteral(
            "Valori che impediscono l'importazione (tabella, codice, colonna: valore):");
        for (const ValoreSegnalato& v : ostacoli)
            righeTesto << riga(v);
    }
    if (riuscito()) {
        righeTesto << QStringLiteral("Righe riprese:");
        for (const auto& [tabella, quante] : righe)
            righeTesto << QStringLiteral("  %1: %2").arg(tabella).arg(quante);
    }
    if (!avvisi.isEmpty()) {
        righeTesto << QStringLiteral("Avvisi:");
        for (const QString& a : avvisi)
            righeTesto << QStringLiteral("  ") + a;
    }
    if (!nonRipresi.isEmpty()) {
        righeTesto << QStringLiteral("Valori non ripresi (tabella, codice, colonna: valore):");
        for (const ValoreSegnalato& v : nonRipresi)
            righeTesto << riga(v);
    }
    if (riuscito())
        righeTesto << QStringLiteral("Importazione riuscita.");
    return righeTesto.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

namespace Importazione {

bool suServer(const QString& destinazione) {
    return destinazione.contains(QLatin1Char('=')) || destinazione.startsWith(QLatin1String("postgres://")) ||
           destinazione.startsWith(QLatin1String("postgresql://"));
}

QStringList tabelle() {
    QStringList nomi;
    for (const Destinazione& d : destinazioni())
        nomi << d.tabella;
    return nomi;
}

std::optional<double> leggiNumero(const QString& testo, QChar decimale) {
    if (decimale != QLatin1Char(',') && decimale != QLatin1Char('.'))
        return std::nullopt;
    static const QRegularExpression virgola(QStringLiteral("^[+-]?(\\d+(,\\d*)?|,\\d+)([eE][+-]?\\d+)?$"));
    static const QRegularExpression punto(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString pulito = testo.trimmed();
    if (!(decimale == QLatin1Char(',') ? virgola : punto).match(pulito).hasMatch())
        return std::nullopt;
    QByteArray ascii = pulito.toLatin1();
    ascii.replace(',', '.');
    const char* inizio = ascii.constData();
    if (*inizio == '+')
        ++inizio; // from_chars takes no plus sign
    double valore = 0;
    const auto [fine, errore] = std::from_chars(inizio, ascii.constData() + ascii.size(), valore);
    if (errore != std::errc() || fine != ascii.constData() + ascii.size() || !std::isfinite(valore))
        return std::nullopt;
    return valore;
}

Resoconto importa(const Jet::Sorgente& dati, const QString& destinazione, QChar decimale,
                  CartellaImportazione* lavoro) {
    // A file with none of the program's tables is not its file, or its catalog is damaged:
    // converting it would give an empty register that the program then opens as if all were
    // well, and never offers the conversion again.
    bool nessuna = true;
    for (const QString& nome : tabelle())
        nessuna = nessuna && trova(dati, nome) < 0;
    if (nessuna) {
        Resoconto r;
        r.errore = QStringLiteral("il file non ha nessuna delle tabelle di Offertix (%1): non è un suo file, "
                                  "o il suo elenco delle tabelle è danneggiato")
                       .arg(tabelle().join(QStringLiteral(", ")));
        return r;
    }
    auto esaminato = esamina(dati, decimale);
    if (!esaminato) {
        Resoconto r;
        r.errore = esaminato.errore();
        return r;
    }
    Esame esame = std::move(esaminato).valore();
    Resoconto& r = esame.resoconto;
    if (!r.riuscito())
        return r;
    if (const auto scritto = scrivi(dati, esame.mappe, decimale, destinazione, lavoro); !scritto)
        r.errore = scritto.errore();
    return r;
}

Resoconto importa(const Jet::Database& dati, const QString& destinazione, QChar decimale) {
    return importa(Jet::SorgenteInMemoria(dati), destinazione, decimale);
}

} // namespace Importazione

} // namespace offertix

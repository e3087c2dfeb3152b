/*
 * Describes the register's tables as lists of columns and turns those lists into CREATE TABLE
 * statements, with the engine (Motore) supplying its own name for each type. Creation, type checks
 * and the list of the program's table names all draw on the same lists, so a column changed there
 * changes in all of them. While a Fotografia exists, lookups on its connection made from the
 * thread that built it are answered from its maps; other lookups go to the engine, or count as not
 * known.
 */
#include "store/schema.h"
#include "store/archiviointerno.h"

#include <QSqlDatabase>

namespace offertix {

namespace {

// Set by Fotografia's constructor and cleared by its destructor, so both must run on the same
// thread. Other threads see null here and take the path without a snapshot.
thread_local const Fotografia* t_fotografia = nullptr;

// Joins name, engine type and constraint for each column; an empty vincolo is left out together
// with its space.
QString definizioni(const Motore& motore, const QList<Colonna>& colonne) {
    QStringList d;
    for (const Colonna& c : colonne)
        d << (c.vincolo.isEmpty() ? QStringLiteral("%1 %2").arg(c.nome, motore.tipo(c.tipo))
                                  : QStringLiteral("%1 %2 %3").arg(c.nome, motore.tipo(c.tipo), c.vincolo));
    return d.join(QStringLiteral(", "));
}

} // namespace

// Numbering starts at 1: numerate("v", 3, "REAL") gives v1, v2, v3, and a quante of 0 gives an
// empty list. Callers pair these names with values by position, as caricaRevisione does when it
// puts p1 into p[0], so the order must stay.
QList<Colonna> numerate(const char* prefisso, int quante, const char* tipo) {
    QList<Colonna> colonne;
    for (int i = 1; i <= quante; ++i)
        colonne.append({QStringLiteral("%1%2").arg(QLatin1String(prefisso)).arg(i), QLatin1String(tipo), {}});
    return colonne;
}

QStringList nomi(const QList<Colonna>& colonne) {
    QStringList n;
    for (const Colonna& c : colonne)
        n << c.nome;
    return n;
}

// The option columns of Materiali hold small whole numbers.
const QList<Tabella>& tabelle() {
    // The codice column is missing from these lists because creaTabella puts it in front.
    static const QList<Tabella> elenco = {
        {"Modello", {{QStringLiteral("descr"), QStringLiteral("TEXT"), {}}}, true},
        {"Parametri", numerate("p", NumeroParametri, "REAL"), false},
        {"Costi", numerate("v", 5, "REAL"), true},
        {"Lavorazioni", numerate("v", 35, "REAL"), true},
        {"Materiali", numerate("v", 23, "REAL") + numerate("p", 3, "INTEGER"), true},
        {"Totali", numerate("v", 11, "REAL"), true},
    };
    return elenco;
}

QString creaTabella(const Motore& motore, const Tabella& t) {
    // Parametri has codiceUnico false, so its codice may be null or repeated; in the other tables
    // it identifies one row.
    const Colonna codice{QStringLiteral("codice"), QStringLiteral("INTEGER"),
                         t.codiceUnico ? QStringLiteral("NOT NULL UNIQUE") : QString()};
    return motore.creaTabella(QLatin1String(t.nome), definizioni(motore, QList<Colonna>{codice} + t.colonne));
}

const QList<TabellaAggiunta>& tabelleAggiunte() {
    const auto testo = [](const char* nome) {
        return Colonna{QLatin1String(nome), QStringLiteral("TEXT"), {}};
    };
    const auto intero = [](const char* nome) {
        return Colonna{QLatin1String(nome), QStringLiteral("INTEGER"), {}};
    };
    const auto reale = [](const char* nome) {
        return Colonna{QLatin1String(nome), QStringLiteral("REAL"), {}};
    };
    const Colonna codice{QStringLiteral("codice"), QStringLiteral("INTEGER"),
                         QStringLiteral("NOT NULL UNIQUE")};
    static const QList<TabellaAggiunta> elenco = {
        {"Offerta",
         {codice, testo("cliente"), testo("riferimento"), testo("data"), intero("validita"), testo("note"),
          intero("dettagliato")}},
        {"Azienda",
         {testo("nome"),
          testo("indirizzo"),
          testo("partitaiva"),
          testo("telefono"),
          testo("email"),
          {QStringLiteral("logo"), QStringLiteral("BLOB"), {}},
          testo("condizioni"),
          intero("validita")}},
        {"Conferme",
         {codice, {QStringLiteral("data"), QStringLiteral("TEXT"), QStringLiteral("NOT NULL")}},
         false},
        // The rules of a quick quote from a part file, one row.
        {"RegoleRapido",
         {reale("muro"), reale("fondo"), reale("fresato"), reale("tornito"), reale("rilavorare")}},
        // One row per rate changed by a store of the parameter row: which store (1, 2, 3 ...),
        // when and by whom, the rate's number and its value before and after (NULL: none).
        {"StoriaParametri",
         {intero("modifica"),
          testo("data"),
          testo("utente"),
          intero("parametro"),
          {QStringLiteral("vecchio"), QStringLiteral("REAL"), {}},
          {QStringLiteral("nuovo"), QStringLiteral("REAL"), {}}}},
    };
    return elenco;
}

// Nothing is put in front here: a table that needs codice lists it among its own columns, as
// Offerta and Conferme do.
QString creaTabella(const Motore& motore, const TabellaAggiunta& t) {
    return motore.creaTabella(QLatin1String(t.nome), definizioni(motore, t.colonne));
}

QStringList tabelleDelProgramma() {
    QStringList n;
    for (const Tabella& t : tabelle())
        n << QLatin1String(t.nome);
    for (const TabellaAggiunta& t : tabelleAggiunte())
        n << QLatin1String(t.nome);
    for (const TabellaRevisione& r : tabelleRevisione())
        n << QLatin1String(r.nome);
    return n;
}

Fotografia::Fotografia(QString c, QMap<QString, TabellaTrovata> t, QSet<QString> i)
    : connessione(std::move(c)), tabelle(std::move(t)), indici(std::move(i)) {
    t_fotografia = this;
}

Fotografia::~Fotografia() {
    t_fotografia = nullptr;
}

// A table the snapshot lacks comes back as a default TabellaTrovata, not as an error;
// controllaRevisioni skips a table whose genere is empty. The map is searched in lower case, so
// its keys must be lower case.
Esito<TabellaTrovata> trovaTabella(const Motore& motore, const QSqlDatabase& db, const QString& nome) {
    if (t_fotografia && t_fotografia->connessione == db.connectionName())
        return t_fotografia->tabelle.value(nome.toLower());
    return motore.tabella(db, nome);
}

// True only when every table and index is in the snapshot. False can also mean that there is no
// snapshot for this connection, so the caller must then run statements that tolerate existing
// objects, as creaRevisioni does.
bool giaNelCatalogo(const QSqlDatabase& db, const QStringList& tabelle, const QStringList& indici) {
    if (!t_fotografia || t_fotografia->connessione != db.connectionName())
        return false;
    for (const QString& t : tabelle)
        if (!t_fotografia->tabelle.contains(t.toLower()))
            return false;
    for (const QString& i : indici)
        if (!t_fotografia->indici.contains(i.toLower()))
            return false;
    return true;
}

// Stops at the first column whose declared type differs from the engine's name for it, ignoring
// case. An absent column reads as an empty type and would be reported as "non dichiarato", which
// is why controllaRevisioni looks for missing columns first.
Esito<void> controllaTipi(const Motore& motore, const QString& tabella, const TabellaTrovata& trovata,
                          const QList<Colonna>& colonne) {
    for (const Colonna& c : colonne) {
        const QString dichiarato = trovata.tipi.value(c.nome);
        const QString atteso = motore.tipo(c.tipo);
        if (dichiarato.compare(atteso, Qt::CaseInsensitive) != 0)
            return Errore{QStringLiteral("nella tabella %1 la colonna %2 è di tipo %3 invece di %4")
                              .arg(tabella, c.nome,
                                   dichiarato.isEmpty() ? QStringLiteral("non dichiarato") : dichiarato,
                                   atteso)};
    }
    return {};
}

} // namespace offertix

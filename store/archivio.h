#pragma once
// Archivio: the database file "Offertix.mdb" (SQLite) and the typed operations through which
// every window reaches its table. Windows never write SQL.
//
// Promises: every write is one transaction (a model with the deletion of its four sheet rows,
// a sheet row, the parameter row), so the file holds the old row or the new one, never a mix.
// Every value is a bound parameter. A writer waits for another program on the same file
// (busy timeout) instead of failing. Each operation returns its result or an Italian text
// that says why it failed.

#include "core/datiofferta.h"
#include "core/esito.h"
#include "core/regolerapido.h"
#include "core/righe.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlError;
class QSqlQuery;

namespace offertix {

class Apertura;
class ElencoCompatto;
class Motore;
class Varco;

// The register window's reads, each table straight through: every model in table order, then
// the customers (from the models' quote details), the totals ("Costo totale stampo" of each
// stored summary) and the confirmations (when a summary was last confirmed, ISO, local), by
// code and in no order of their own; a code may have no model. A text is a view of the
// reading and holds during the call that hands it over.
struct LetturaElenco {
    std::function<void(qint32 codice, QStringView descr)> modello;
    std::function<void(qint32 codice, QStringView cliente)> cliente;
    std::function<void(qint32 codice, double totale)> totale;
    std::function<void(qint32 codice, QStringView confermato)> conferma;
};

// How a revision came to be: a summary confirmed in its window, a quick quote made from a part
// file, or a re-pricing of an earlier revision's frozen sheets at the current rates.
enum class OrigineRevisione { Conferma = 0, PreventivoRapido = 1, Riprezzo = 2 };

// One confirmed quote of a model, kept as it was: its number (1, 2, 3 ... per model), when and by
// whom it was confirmed and the eleven amounts as the summary showed them (Totali's columns).
struct Revisione {
    qint32 codice = 0;
    int numero = 0;
    QString data;            // ISO, local time
    QString utente;          // the system's login name, on a server followed by the server's role
                             // when it differs ("mrossi (ufficio)"); empty for a revision made
                             // at migration
    Riga importi;            // "v1" .. "v11"
    bool migrazione = false; // made from a Totali row stored before revisions were kept
    OrigineRevisione origine = OrigineRevisione::Conferma;
    int daRevisione = 0; // a re-pricing: the revision whose frozen sheets it re-priced
};

// A revision with the frozen copies of what produced its amounts: the model's sheet rows and the
// parameter row as they stood at the confirm (nullopt for a row the model did not have).
struct CopiaRevisione {
    Revisione revisione;
    std::optional<Riga> lavorazioni, materiali, costi;
    std::optional<RigaParametri> parametri; // its codice is 0: the copy belongs to the revision
};

// One rate changed by a store of the parameter row, kept with the store that changed it.
struct CambioTariffa {
    int modifica = 0;                     // the store's number: 1, 2, 3 ... in the order they were made
    QString data;                         // ISO, local time
    QString utente;                       // as revisions record it
    int parametro = 0;                    // 1 .. 21
    std::optional<double> vecchio, nuovo; // nullopt: no value
};

// A model's last revision with its frozen copies, as the bulk read hands it over.
struct UltimaRevisione {
    CopiaRevisione copia;
    QString descr;
    QString cliente; // from the model's quote details; empty when none
};

// The last revision of a model with the actual costs typed for it.
struct ConsuntivoUltimo {
    qint32 codice = 0;
    int numero = 0;
    Riga importi;
    Riga effettivi; // "v1" .. "v11", nullopt where no actual cost was given
};

// What a column of the export holds.
enum class TipoValore { Intero, Numero, Testo, DataOra };

// One column of the export: the table and column it comes from.
struct ColonnaEsportata {
    QString tabella;
    QString colonna;
    TipoValore tipo;
};

// What a window read from the file when it loaded its row, so that its store can tell whether
// another program changed the row since. confronta false: store over whatever the file holds.
template <class R> struct Lettura {
    bool confronta = false;
    std::optional<R> riga; // the row read, or nullopt when the file had none
    // The model of the code existed: a store finds out whether another program deleted it.
    bool conModello = false;
};

// What a store that first looks at the file did.
template <class R> struct Controllo {
    enum class Stato {
        Salvata,          // written; ora is the row as the file holds it now
        ModelloEliminato, // the model no longer exists: nothing written
        Cambiata,         // another program changed the row since it was read: nothing written;
                          // ora is the row the file holds now
    };
    Stato stato = Stato::Salvata;
    std::optional<R> ora;
};

// Why opening a file failed, past the reason: which file is at fault and whether SQLite changed
// any of them before the refusal (a rolled-back journal), so the message can say so.
struct ResocontoApertura {
    QString colpevole; // the path of the file at fault; the database itself when empty
    QString accaduto;  // empty when every file is as it was; else what happened to them
};

class Archivio {
public:
    // Opens the file, creating it with the six tables when it is missing and creating any
    // missing table. A new file appears under its name whole, with its tables, or not at all.
    // A file that cannot be this program's database (not SQLite, damaged, a table without one
    // of its columns, a file shorter than its header says) is left untouched and the reason
    // comes back.
    // Also refused, touching none of the files: a -wal file beside a file that uses the
    // rollback journal (this program's never use WAL), a hot -journal whose copy of the first
    // page does not belong to the file, a file that fails SQLite's quick check, and a table
    // whose kind, column types or unique code differ from what the program makes. Tables the
    // program does not know are left alone.
    // A writer waits up to attesaMs for another program that holds the file. When resoconto
    // is given, a refusal fills it.
    // Verifica says whether the opening may leave the file's quick check running aside
    // (Apertura, which owns such a check and the list read beside it) or does it at once.
    enum class Verifica { Subito, InDisparte };
    static Esito<std::unique_ptr<Archivio>> apri(const QString& percorso, int attesaMs = 10000,
                                                 ResocontoApertura* resoconto = nullptr);
    // The same register on a PostgreSQL server, named by a libpq connection string (see
    // Collegamento). Missing tables are created; a server that cannot be reached, or a table
    // that is not what the program makes, is refused with the reason and nothing is created.
    // A connection lost during the session fails the operation under way (a write reaches the
    // server whole or not at all) and the next operation connects again by itself.
    // With verifica InDisparte, the look for summaries still without their first revision (two
    // counts over the whole register, on a large one most of the opening's wait) is left for the
    // first read of revisions or the first write, which run it first, as on a file opened with
    // its check aside.
    static Esito<std::unique_ptr<Archivio>> apriServer(const QString& stringa, const QString& nome,
                                                       Verifica verifica = Verifica::Subito);
    ~Archivio();
    Archivio(const Archivio&) = delete;
    Archivio& operator=(const Archivio&) = delete;

    // The file's path, or for a server the name the title bar shows ("offertix@server").
    QString percorso() const { return m_percorso; }
    bool suServer() const;

    // Models in table order (the order in which they were added).
    Esito<QList<Modello>> modelli() const;
    Esito<std::optional<Modello>> trovaPerCodice(qint32 codice) const;
    // The first model in table order with exactly this description; an empty text finds none.
    Esito<std::optional<Modello>> trovaPerDescrizione(const QString& descr) const;
    // Adds the model, or renames the model with its code. true when it was added.
    Esito<bool> salvaModello(const Modello& modello);
    // Adds the model under a code that was proposed as free; false, and nothing written, when
    // another program has taken the code meanwhile.
    Esito<bool> aggiungiModello(const Modello& modello);
    // Deletes the model and its row in every per-model table (the sheets, the summary, the
    // quote details and the date of its confirmation) and its revisions with their actual costs.
    // false when no model has the code (then nothing is deleted).
    Esito<bool> eliminaModello(qint32 codice);
    // The largest code plus one, or 1 for an empty register. It may exceed the 32-bit range.
    Esito<qint64> prossimoCodice() const;

    // The value columns of a sheet table, in the order they are stored.
    static QStringList colonne(Foglio foglio);
    static QString nomeTabella(Foglio foglio);
    Esito<std::optional<Riga>> caricaRiga(Foglio foglio, qint32 codice) const;
    // Edits the row with the code or adds it. Columns missing from the row are stored empty.
    // Storing Totali also records the moment in Conferme, in the same transaction.
    Esito<void> salvaRiga(Foglio foglio, qint32 codice, const Riga& riga);
    // As salvaRiga, in one transaction with two checks first: with letta.conModello a code other
    // than 0 must still be a model's, and with letta.confronta the row must still be what was
    // read.
    Esito<Controllo<Riga>> salvaRigaControllata(Foglio foglio, qint32 codice, const Riga& riga,
                                                const Lettura<Riga>& letta);

    // The first row of Parametri in table order, or nullopt when the table has none.
    Esito<std::optional<RigaParametri>> leggiParametri() const;
    // Edits the first row of Parametri, or adds it when the table has none; each rate it changes
    // is kept in the rate history (storiaTariffe), in the same transaction.
    Esito<void> salvaParametri(const RigaParametri& riga);
    // Adds a row at the end of Parametri. Only a file brought over from elsewhere has more
    // than one; the program itself keeps using the first.
    Esito<void> aggiungiParametri(const RigaParametri& riga);
    // As salvaParametri, with the checks of salvaRigaControllata on riga.codice and the row.
    Esito<Controllo<RigaParametri>> salvaParametriControllati(const RigaParametri& riga,
                                                              const Lettura<RigaParametri>& letta);

    // Once corruption has been met, every write is refused: the file stays as it is, for
    // recovery. avviso is called once, the first time.
    bool danneggiato() const { return m_danneggiato; }
    void quandoDanneggiato(std::function<void()> avviso) { m_avvisoDanno = std::move(avviso); }

    // The quote for the customer: the model's row of Offerta (nullopt when none was stored),
    // stored by its code; the shop's details, the first row of Azienda.
    Esito<std::optional<RigaOfferta>> caricaOfferta(qint32 codice) const;
    Esito<void> salvaOfferta(const RigaOfferta& riga);
    Esito<std::optional<RigaAzienda>> leggiAzienda() const;
    Esito<void> salvaAzienda(const RigaAzienda& riga);
    // The rules of a quick quote from a part file, the first row of RegoleRapido; nullopt when
    // none is stored (the defaults of RegoleRapido then stand).
    Esito<std::optional<RegoleRapido>> leggiRegoleRapido() const;
    Esito<void> salvaRegoleRapido(const RegoleRapido& regole);

    // The register for its window, as LetturaElenco says, table by table (a large register
    // is never held twice).
    Esito<void> leggiElenco(const LetturaElenco& lettura) const;
    // How many models the register holds.
    Esito<int> contaModelli() const;
    // Copies the model into a new one at the next free code, described "<descr> (copia)", with
    // its row of every per-model table and its revisions, in one transaction: the copy is whole
    // or absent.
    // nullopt when no code is free (the largest code is already the 32-bit maximum).
    Esito<std::optional<qint32>> duplicaModello(qint32 codice);

    // The columns of the export: the model, its quote details and the date of its last
    // confirmed summary, then every column of Lavorazioni, Materiali, Costi and Totali.
    static QList<ColonnaEsportata> colonneEsportate();
    // Hands riga the values of colonneEsportate() for each model: those with the codes, in
    // that order, or every model in table order when codici is nullopt. Numbers come as
    // doubles, texts as strings, an empty column as an invalid QVariant. riga returns false
    // to stop; its error text then comes back.
    Esito<void>
    scorriEsportazione(const std::optional<QList<qint32>>& codici,
                       const std::function<bool(const QVariantList& valori, QString& errore)>& riga) const;

    // Revisions. Storing Totali under a code other than 0 also keeps a revision, in the same
    // transaction: the amounts stored and a copy of the model's sheet rows and parameter row.
    // Nothing of a revision changes afterwards, except its actual costs (Consuntivi).
    // The model's revisions, oldest first.
    Esito<QList<Revisione>> revisioni(qint32 codice) const;
    // As salvaRiga(Foglio::Totali, ...), with the revision it keeps marked with its origin (a
    // quick quote, a re-pricing). For a re-pricing, daRevisione is the revision it started from:
    // false, and nothing written, when the model is gone or its last revision is no longer that
    // one (another program confirmed or deleted it meanwhile). A code other than 0 must be a
    // model's. Joins an outer inUnaTransazione, so the sheets' rows written before it in the same
    // transaction are what its revision copies.
    Esito<bool> salvaTotali(qint32 codice, const Riga& totali, OrigineRevisione origine, int daRevisione = 0);
    // One revision with its frozen copies; nullopt when the model has no such revision.
    Esito<std::optional<CopiaRevisione>> caricaRevisione(qint32 codice, int numero) const;
    // The actual costs typed for a revision (nullopt when none were stored).
    Esito<std::optional<Riga>> caricaConsuntivo(qint32 codice, int numero) const;
    // Stores the actual costs of a revision ("v1" .. "v11", nullopt for a cost not given); refused
    // when the revision does not exist.
    Esito<void> salvaConsuntivo(qint32 codice, int numero, const Riga& effettivi);
    // Every model whose last revision has actual costs, with them.
    Esito<QList<ConsuntivoUltimo>> consuntiviUltimeRevisioni() const;
    // Every rate change the parameter row's stores made, oldest first. A store that changes
    // nothing adds none; the first store of the row is kept as changes from no value.
    Esito<QList<CambioTariffa>> storiaTariffe() const;
    // Hands riga the last revision of every model that has one, with its frozen copies, in
    // order of code, read set-wise (a statement per run of 2000 codes, not one per model), each
    // run whole before riga sees it, so riga may use the register meanwhile. riga returns false
    // to stop.
    Esito<void> scorriUltimeRevisioni(const std::function<bool(const UltimaRevisione&)>& riga) const;
    // The login name revisions are kept under.
    static QString utenteDiSistema();
    // Copies every table of the program from this register into destinazione (a file or a
    // server, either way), in one transaction on destinazione: all of it or nothing. Rows keep
    // their order. Refused, with nothing written, when destinazione already holds models.
    // Gives the rows copied per table, in the order the tables were copied. avanzamento, when
    // given, is told each table as its copy begins (0 rows), every 1000 rows and at its end.
    Esito<QList<std::pair<QString, qint64>>>
    trasferisciIn(Archivio& destinazione,
                  const std::function<void(const QString& tabella, qint64 righe)>& avanzamento = {}) const;

    // Runs several operations as one transaction: either all of them reach the file or none
    // does. The operations called by lavoro join it instead of committing on their own.
    Esito<void> inUnaTransazione(const std::function<Esito<void>()>& lavoro);

    // For the windows that show the register: fatto is called after every write this program
    // commits (once per outermost transaction), for as long as the returned handle is kept. The
    // call comes from inside the writing operation, so a window reads the register again later,
    // from its event loop.
    using Osservatore = std::function<void()>;
    std::shared_ptr<Osservatore> osservaScritture(Osservatore fatto) {
        auto osservatore = std::make_shared<Osservatore>(std::move(fatto));
        m_osservatori.push_back(osservatore);
        return osservatore;
    }
    // Changes whenever another program commits to the register file (SQLite's data_version of
    // this connection), so a list read earlier need be read again only then; nullopt when it
    // cannot tell (a server, a failed read): read again.
    std::optional<qint64> versioneAltrui() const;

private:
    friend class ElencoCompatto; // reads the main window's list off this connection
    friend class Apertura;       // opens, checks and migrates the register
    Archivio(QString connessione, QString percorso, std::unique_ptr<Motore> motore);
    // Every statement of an operation, prepared once per connection and kept: the text is the
    // key. A connection found lost is opened again first, outside a transaction.
    QSqlQuery& istruzione(const QString& sql) const;
    // Runs a statement prepared by istruzione with the values bound in order.
    bool esegui(QSqlQuery& q, const QVariantList& valori = {}) const;
    // Runs a statement once, unprepared (transaction control, set-up).
    Esito<void> esegui(const QString& sql) const;
    void ricollegaSeServe() const;
    Esito<void> preparaServer(Verifica verifica);
    Esito<void> inTransazione(const std::function<Esito<void>()>& lavoro);
    // The steps of apri past the header and the files beside it, on the open connection.
    Esito<void> controllaSchema(QStringList& mancanti) const;
    // The tables added beside the six that are missing; one there without one of its columns
    // (or, where types bind, with a column of another type) is the reason the register is
    // refused.
    Esito<QStringList> aggiunteMancanti() const;
    Esito<void> controllaLunghezza() const;
    Esito<void> controllaIntegrita() const;
    // Whether the file holds every table and index the opening would otherwise make.
    bool giaCompleto() const;
    // The result of a check run aside, taken once through the gate: waits for it when it
    // still runs. Every write and every read of revisions (which the opening may still have to
    // migrate) comes here first.
    void attendiVerifica() const;
    Esito<void> creaMancanti(const QStringList& mancanti);
    // The tables added beside the six, made when missing. A register that cannot take them now
    // (read-only) still serves; what needs them then says why it fails.
    void creaAggiunte(const QStringList& mancanti);
    // The one update-or-insert of every save: edits the row that dove (bound to chiave)
    // selects or, when it selects none or dove is empty, adds one. true when one was added.
    Esito<bool> scriviRiga(const QString& tabella, const QString& dove, const QVariantList& chiave,
                           const QStringList& colonne, const QVariantList& valori);
    // The guarded store of salvaRigaControllata and salvaParametriControllati, in one
    // transaction: the model, then the row as read, then the write and the row as written. Two
    // guarded stores of the same row (tabella, codice) by two programs follow each other.
    template <class R>
    Esito<Controllo<R>> salvaControllata(const QString& tabella, qint32 codice, const Lettura<R>& letta,
                                         const std::function<Esito<std::optional<R>>()>& leggi,
                                         const std::function<Esito<void>()>& scrivi);
    Esito<bool> modelloEsiste(qint32 codice) const;
    // The confirm of a summary, inside its transaction: its moment (Conferme) and its revision.
    Esito<void> registraConferma(qint32 codice);
    // The rates that differ between the row in force and dopo, which replaces it, into the history.
    Esito<void> registraStoria(const RigaParametri& dopo);
    Esito<void> registraRevisione(qint32 codice, const Riga& importi,
                                  OrigineRevisione origine = OrigineRevisione::Conferma, int daRevisione = 0);
    // Who confirms: the system's login, and on a server the role the session runs as.
    QString utenteRevisione() const;
    // The tables of revisions, made when missing; models with a Totali row and no revision get
    // revision 1 from it. A file that cannot take them (read-only) still opens.
    void preparaRevisioni();
    // preparaRevisioni's two steps: the tables and indexes (false when they cannot be made),
    // then old summaries given their first revision.
    bool creaRevisioni();
    void migraRevisioni();
    // Where types bind, every column of the revisions' tables that exist must have its type.
    Esito<void> controllaRevisioni() const;
    Esito<std::optional<Modello>> primoModello(const char* colonna, const QVariant& valore) const;
    // The reason of a failed statement; corruption also stops every later write.
    Errore errore(const QSqlQuery& q) const;
    Errore errore(const QSqlError& e) const;

    QString m_connessione;
    QString m_percorso;
    std::unique_ptr<Motore> m_motore; // chosen when the register opens
    mutable QHash<QString, std::shared_ptr<QSqlQuery>> m_istruzioni;
    mutable std::shared_ptr<QSqlQuery> m_fallita; // a statement that could not be prepared
    // The texts of the one-row reads (the four sheets by Foglio, then the parameters), made once
    // in the engine's words: a text built at each read would cost a good part of the read.
    mutable std::array<QString, 5> m_letture;
    bool m_inTransazione = false;
    mutable bool m_danneggiato = false;
    // The opening's gate while it runs the file's check aside (the opening outlives this).
    Varco* m_varco = nullptr;
    mutable bool m_migrazioneRinviata = false; // migraRevisioni left for attendiVerifica
    mutable QString m_ruolo;                   // the server's role, read at the first confirm
    std::function<void()> m_avvisoDanno;
    std::vector<std::weak_ptr<Osservatore>> m_osservatori;
    void avvisaScrittura() {
        std::erase_if(m_osservatori, [](const std::weak_ptr<Osservatore>& o) { return o.expired(); });
        for (const std::weak_ptr<Osservatore>& o : std::vector(m_osservatori))
            if (const auto fatto = o.lock())
                (*fatto)();
    }
};

} // namespace offertix

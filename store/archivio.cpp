// Archivio's typed operations on the models, the sheets' rows and the parameter row, over the
// engine the register opened with (store/apertura.cpp opens it).

#include "store/archivio.h"
#include "store/archiviointerno.h"
#include "store/motore.h"
#include "store/varco.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <vector>

namespace offertix {

namespace {

std::optional<double> comeNumero(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

QVariant comeValore(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

// A kept statement is reset when the operation is done with it: on a file an unfinished read
// would hold its lock, and keep other programs from writing.
struct Finisci {
    QSqlQuery& q;
    ~Finisci() { q.finish(); }
};

} // namespace

Archivio::Archivio(QString connessione, QString percorso, std::unique_ptr<Motore> motore)
    : m_connessione(std::move(connessione)), m_percorso(std::move(percorso)), m_motore(std::move(motore)) {}

Archivio::~Archivio() {
    m_istruzioni.clear();
    m_fallita.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connessione);
}

bool Archivio::suServer() const {
    return m_motore->luogo() == QLatin1String("server");
}

void Archivio::ricollegaSeServe() const {
    if (m_inTransazione)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    if (m_motore->ricollega(db)) {
        // The statements prepared belong to the connection that is gone.
        m_istruzioni.clear();
        m_fallita.reset();
    }
}

QSqlQuery& Archivio::istruzione(const QString& sql) const {
    ricollegaSeServe();
    if (auto trovata = m_istruzioni.constFind(sql); trovata != m_istruzioni.constEnd())
        return **trovata;
    auto q = std::make_shared<QSqlQuery>(QSqlDatabase::database(m_connessione, false));
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        m_fallita = q;
        return *m_fallita;
    }
    m_istruzioni.insert(sql, q);
    return *q;
}

bool Archivio::esegui(QSqlQuery& q, const QVariantList& valori) const {
    if (m_fallita && &q == m_fallita.get())
        return false; // its error is the prepare's
    for (int i = 0; i < valori.size(); ++i)
        q.bindValue(i, valori[i]);
    return q.exec();
}

Esito<void> Archivio::esegui(const QString& sql) const {
    ricollegaSeServe();
    QSqlQuery q(QSqlDatabase::database(m_connessione, false));
    if (!q.exec(sql))
        return errore(q);
    return {};
}

Errore Archivio::errore(const QSqlQuery& q) const {
    return errore(q.lastError());
}

Errore Archivio::errore(const QSqlError& e) const {
    if (m_motore->corruzione(e) && !m_danneggiato) {
        m_danneggiato = true;
        if (m_avvisoDanno)
            m_avvisoDanno();
    }
    return Errore{m_motore->motivo(e)};
}

Esito<void> Archivio::inUnaTransazione(const std::function<Esito<void>()>& lavoro) {
    return inTransazione(lavoro);
}

Esito<void> Archivio::inTransazione(const std::function<Esito<void>()>& lavoro) {
    // The list read aside is the register before this write.
    if (m_varco)
        m_varco->primaDiScrivere();
    // Nothing is written before the file's check has spoken.
    attendiVerifica();
    // A file found damaged is left as it is, for recovery.
    if (m_danneggiato)
        return Errore{QStringLiteral("il file è danneggiato: per non peggiorarlo il programma non vi "
                                     "scrive più nulla")};
    // Inside an open transaction the work joins it: the outer one commits or rolls back.
    if (m_inTransazione)
        return lavoro();
    struct Aperta {
        bool& stato;
        explicit Aperta(bool& s) : stato(s) { stato = true; }
        ~Aperta() { stato = false; }
    };
    if (auto e = esegui(m_motore->iniziaScrittura()); !e)
        return e;
    const Esito<void> esito = [&] {
        const Aperta aperta(m_inTransazione);
        return lavoro();
    }();
    if (!esito) {
        (void)esegui(QStringLiteral("ROLLBACK"));
        return esito;
    }
    if (auto e = esegui(QStringLiteral("COMMIT")); !e) {
        (void)esegui(QStringLiteral("ROLLBACK"));
        return e;
    }
    avvisaScrittura();
    return {};
}

Esito<bool> Archivio::scriviRiga(const QString& tabella, const QString& dove, const QVariantList& chiave,
                                 const QStringList& colonne, const QVariantList& valori) {
    const auto aggiorna = [&]() -> Esito<bool> {
        QStringList assegna;
        for (const QString& c : colonne)
            assegna << c + QStringLiteral(" = ?");
        QSqlQuery& q = istruzione(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                      .arg(tabella, assegna.join(QStringLiteral(", ")), dove));
        if (!esegui(q, valori + chiave))
            return errore(q);
        return q.numRowsAffected() > 0;
    };
    if (!dove.isEmpty()) {
        const auto aggiornata = aggiorna();
        if (!aggiornata)
            return Errore{aggiornata.errore()};
        if (*aggiornata)
            return false;
    }
    const QStringList segnaposti(colonne.size(), QStringLiteral("?"));
    QSqlQuery& q = istruzione(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(tabella, colonne.join(QStringLiteral(", ")), segnaposti.join(QStringLiteral(", "))));
    // Where another program may add the same code between the update and the insert (a file's
    // write lock rules that out), a failed statement may spoil the whole transaction, so the
    // insert runs under a savepoint and, when the code was taken, the update goes over the
    // other program's row, as it would have a moment later.
    const bool salvagente = m_motore->inserimentoConteso() && !dove.isEmpty();
    if (salvagente)
        if (auto e = esegui(QStringLiteral("SAVEPOINT scrivi_riga")); !e)
            return Errore{e.errore()};
    if (!esegui(q, valori)) {
        const bool preso = salvagente && m_motore->doppione(q.lastError());
        const Errore e = errore(q);
        if (!preso)
            return e;
        if (auto r = esegui(QStringLiteral("ROLLBACK TO SAVEPOINT scrivi_riga")); !r)
            return Errore{r.errore()};
        const auto aggiornata = aggiorna();
        if (!aggiornata)
            return Errore{aggiornata.errore()};
        return false;
    }
    if (salvagente)
        if (auto e = esegui(QStringLiteral("RELEASE SAVEPOINT scrivi_riga")); !e)
            return Errore{e.errore()};
    return true;
}

Esito<QList<Modello>> Archivio::modelli() const {
    ricollegaSeServe();
    if (auto letti = m_motore->modelli(QSqlDatabase::database(m_connessione, false)))
        return std::move(*letti);
    QSqlQuery& q =
        istruzione(QStringLiteral("SELECT codice, descr FROM Modello ORDER BY %1").arg(m_motore->ordine()));
    const Finisci fine{q};
    if (!esegui(q))
        return errore(q);
    QList<Modello> elenco;
    // The driver hands integers over as 64-bit: taking them so skips a conversion per row.
    while (q.next())
        elenco.append(Modello{qint32(q.value(0).toLongLong()), q.value(1).toString()});
    if (q.lastError().isValid())
        return errore(q);
    return elenco;
}

// The first model in table order whose column (a constant of this file) holds the value.
Esito<std::optional<Modello>> Archivio::primoModello(const char* colonna, const QVariant& valore) const {
    QSqlQuery& q =
        istruzione(QStringLiteral("SELECT codice, descr FROM Modello WHERE %1 = ? ORDER BY %2 LIMIT 1")
                       .arg(QLatin1String(colonna), m_motore->ordine()));
    const Finisci fine{q};
    if (!esegui(q, {valore}))
        return errore(q);
    if (!q.next())
        return q.lastError().isValid() ? Esito<std::optional<Modello>>(errore(q)) : std::optional<Modello>();
    return std::optional<Modello>(Modello{q.value(0).toInt(), q.value(1).toString()});
}

Esito<std::optional<Modello>> Archivio::trovaPerCodice(qint32 codice) const {
    return primoModello("codice", codice);
}

Esito<std::optional<Modello>> Archivio::trovaPerDescrizione(const QString& descr) const {
    if (descr.isEmpty())
        return std::optional<Modello>();
    return primoModello("descr", descr);
}

Esito<bool> Archivio::modelloEsiste(qint32 codice) const {
    // Inside a write: the model's row stays until this transaction ends, so a deletion by
    // another program waits for it, or is seen when it came first.
    QSqlQuery& q = istruzione(m_motore->bloccaModello());
    const Finisci fine{q};
    if (!esegui(q, {codice}))
        return errore(q);
    const bool c = q.next();
    if (q.lastError().isValid())
        return errore(q);
    return c;
}

Esito<bool> Archivio::salvaModello(const Modello& modello) {
    bool aggiunto = false;
    const auto esito = inTransazione([&]() -> Esito<void> {
        const auto scritto =
            scriviRiga(QStringLiteral("Modello"), QStringLiteral("codice = ?"), {modello.codice},
                       {QStringLiteral("codice"), QStringLiteral("descr")}, {modello.codice, modello.descr});
        if (!scritto)
            return Errore{scritto.errore()};
        aggiunto = *scritto;
        return {};
    });
    if (!esito)
        return Errore{esito.errore()};
    return aggiunto;
}

Esito<bool> Archivio::aggiungiModello(const Modello& modello) {
    bool aggiunto = false;
    const auto esito = inTransazione([&]() -> Esito<void> {
        // One statement that adds only when the code is still free: no other program can take
        // it between the look and the add, on a file (under the write lock) or on a server.
        QSqlQuery& q = istruzione(QStringLiteral(
            "INSERT INTO Modello (codice, descr) VALUES (?, ?) ON CONFLICT (codice) DO NOTHING"));
        if (!esegui(q, {modello.codice, modello.descr}))
            return errore(q);
        aggiunto = q.numRowsAffected() == 1;
        return {};
    });
    if (!esito)
        return Errore{esito.errore()};
    return aggiunto;
}

Esito<bool> Archivio::eliminaModello(qint32 codice) {
    bool eliminato = false;
    const auto esito = inTransazione([&]() -> Esito<void> {
        QSqlQuery& q = istruzione(QStringLiteral("DELETE FROM Modello WHERE codice = ?"));
        if (!esegui(q, {codice}))
            return errore(q);
        if (q.numRowsAffected() <= 0)
            return {};
        eliminato = true;
        for (const TabellaPerModello& t : tabellePerModello()) {
            QSqlQuery& r =
                istruzione(QStringLiteral("DELETE FROM %1 WHERE codice = ?").arg(QLatin1String(t.nome)));
            if (!esegui(r, {codice}))
                return errore(r);
        }
        return {};
    });
    if (!esito)
        return Errore{esito.errore()};
    return eliminato;
}

Esito<qint64> Archivio::prossimoCodice() const {
    QSqlQuery& q = istruzione(QStringLiteral("SELECT MAX(codice) FROM Modello"));
    const Finisci fine{q};
    if (!esegui(q))
        return errore(q);
    if (!q.next() || q.value(0).isNull())
        return qint64(1);
    return q.value(0).toLongLong() + 1;
}

QString Archivio::nomeTabella(Foglio foglio) {
    switch (foglio) {
    case Foglio::Costi:
        return QStringLiteral("Costi");
    case Foglio::Lavorazioni:
        return QStringLiteral("Lavorazioni");
    case Foglio::Materiali:
        return QStringLiteral("Materiali");
    case Foglio::Totali:
        return QStringLiteral("Totali");
    }
    return {};
}

QStringList Archivio::colonne(Foglio foglio) {
    const QString nome = nomeTabella(foglio);
    for (const Tabella& t : tabelle())
        if (nome == QLatin1String(t.nome))
            return nomi(t.colonne);
    return {};
}

namespace {

// What the row read of one sheet needs, made once: its columns, and the row with every column
// empty. Each read copies that row and fills its values in the map's order, no key built,
// looked up or compared; colonnaDi gives, for the row's keys in that order, the statement's
// column that holds each value.
struct LetturaFoglio {
    QStringList nomi;
    Riga vuota;
    std::vector<int> colonnaDi;
};

const LetturaFoglio& letturaFoglio(Foglio foglio) {
    static const std::array<LetturaFoglio, 4> letture = [] {
        std::array<LetturaFoglio, 4> l;
        for (Foglio f : {Foglio::Costi, Foglio::Lavorazioni, Foglio::Materiali, Foglio::Totali}) {
            LetturaFoglio& lf = l[size_t(f)];
            lf.nomi = Archivio::colonne(f);
            for (const QString& n : lf.nomi)
                lf.vuota.insert(n, std::nullopt);
            for (auto it = lf.vuota.cbegin(); it != lf.vuota.cend(); ++it)
                lf.colonnaDi.push_back(int(lf.nomi.indexOf(it.key())));
        }
        return l;
    }();
    return letture[size_t(foglio)];
}

QStringList nomiParametri() {
    return nomi(numerate("p", NumeroParametri, "REAL"));
}

QVariantList valoriParametri(const RigaParametri& riga) {
    QVariantList valori{riga.codice};
    for (const auto& p : riga.p)
        valori << comeValore(p);
    return valori;
}

} // namespace

Esito<std::optional<Riga>> Archivio::caricaRiga(Foglio foglio, qint32 codice) const {
    const LetturaFoglio& l = letturaFoglio(foglio);
    QString& testo = m_letture[size_t(foglio)];
    if (testo.isEmpty())
        testo = QStringLiteral("SELECT %1 FROM %2 WHERE codice = ? ORDER BY %3 LIMIT 1")
                    .arg(l.nomi.join(QStringLiteral(", ")), nomeTabella(foglio), m_motore->ordine());
    QSqlQuery& q = istruzione(testo);
    const Finisci fine{q};
    if (!esegui(q, {codice}))
        return errore(q);
    if (!q.next())
        return q.lastError().isValid() ? Esito<std::optional<Riga>>(errore(q)) : std::optional<Riga>();
    Riga riga = l.vuota;
    auto indice = l.colonnaDi.cbegin();
    for (auto it = riga.begin(); it != riga.end(); ++it, ++indice)
        it.value() = comeNumero(q.value(*indice));
    return std::optional<Riga>(std::move(riga));
}

Esito<void> Archivio::salvaRiga(Foglio foglio, qint32 codice, const Riga& riga) {
    const QStringList nomi = colonne(foglio);
    return inTransazione([&]() -> Esito<void> {
        QVariantList valori{codice};
        for (const QString& c : nomi)
            valori << comeValore(riga.value(c));
        const auto scritto = scriviRiga(nomeTabella(foglio), QStringLiteral("codice = ?"), {codice},
                                        QStringList{QStringLiteral("codice")} + nomi, valori);
        if (!scritto)
            return Errore{scritto.errore()};
        // A stored summary is a confirmed quote: its moment and its revision go with it.
        if (foglio == Foglio::Totali) {
            if (auto e = registraConferma(codice); !e)
                return e;
            // The model's history keeps it too; code 0 is no model's.
            if (codice != 0)
                return registraRevisione(codice, riga);
        }
        return {};
    });
}

template <class R>
Esito<Controllo<R>> Archivio::salvaControllata(const QString& tabella, qint32 codice, const Lettura<R>& letta,
                                               const std::function<Esito<std::optional<R>>()>& leggi,
                                               const std::function<Esito<void>()>& scrivi) {
    Controllo<R> controllo;
    const auto esito = inTransazione([&]() -> Esito<void> {
        // The look and the store of one row by two programs follow each other, as a file's
        // write lock makes them.
        if (const QString blocco = m_motore->bloccaRiga(); !blocco.isEmpty()) {
            QSqlQuery& q = istruzione(blocco);
            const Finisci fine{q};
            if (!esegui(q, {tabella, codice}))
                return errore(q);
        }
        if (letta.conModello && codice != 0) {
            const auto c = modelloEsiste(codice);
            if (!c)
                return Errore{c.errore()};
            if (!*c) {
                controllo.stato = Controllo<R>::Stato::ModelloEliminato;
                return {};
            }
        }
        auto ora = leggi();
        if (!ora)
            return Errore{ora.errore()};
        if (letta.confronta && *ora != letta.riga) {
            controllo.stato = Controllo<R>::Stato::Cambiata;
            controllo.ora = *ora;
            // Nothing written: the transaction holds nothing to commit.
            return {};
        }
        if (auto s = scrivi(); !s)
            return Errore{s.errore()};
        auto scritta = leggi();
        if (!scritta)
            return Errore{scritta.errore()};
        controllo.ora = *scritta;
        return {};
    });
    if (!esito)
        return Errore{esito.errore()};
    return controllo;
}

Esito<Controllo<Riga>> Archivio::salvaRigaControllata(Foglio foglio, qint32 codice, const Riga& riga,
                                                      const Lettura<Riga>& letta) {
    return salvaControllata<Riga>(
        nomeTabella(foglio), codice, letta, [&] { return caricaRiga(foglio, codice); },
        [&] { return salvaRiga(foglio, codice, riga); });
}

Esito<std::optional<RigaParametri>> Archivio::leggiParametri() const {
    QString& testo = m_letture[4];
    if (testo.isEmpty())
        testo = QStringLiteral("SELECT codice, %1 FROM Parametri ORDER BY %2 LIMIT 1")
                    .arg(nomiParametri().join(QStringLiteral(", ")), m_motore->ordine());
    QSqlQuery& q = istruzione(testo);
    const Finisci fine{q};
    if (!esegui(q))
        return errore(q);
    if (!q.next())
        return q.lastError().isValid() ? Esito<std::optional<RigaParametri>>(errore(q))
                                       : std::optional<RigaParametri>();
    RigaParametri riga;
    riga.codice = q.value(0).toInt();
    for (int i = 0; i < NumeroParametri; ++i)
        riga.p[size_t(i)] = comeNumero(q.value(i + 1));
    return std::optional<RigaParametri>(riga);
}

Esito<void> Archivio::salvaParametri(const RigaParametri& riga) {
    return inTransazione([&]() -> Esito<void> {
        // Two programs storing the first row of an empty table would add two.
        if (const QString blocco = m_motore->bloccaTabella(QStringLiteral("Parametri")); !blocco.isEmpty())
            if (auto e = esegui(blocco); !e)
                return e;
        // The rates it changes go to the history first, read off the row still in force.
        if (auto e = registraStoria(riga); !e)
            return e;
        const QString ordine = m_motore->ordine();
        const auto scritto =
            scriviRiga(QStringLiteral("Parametri"),
                       QStringLiteral("%1 = (SELECT %1 FROM Parametri ORDER BY %1 LIMIT 1)").arg(ordine), {},
                       QStringList{QStringLiteral("codice")} + nomiParametri(), valoriParametri(riga));
        if (!scritto)
            return Errore{scritto.errore()};
        return {};
    });
}

Esito<void> Archivio::aggiungiParametri(const RigaParametri& riga) {
    return inTransazione([&]() -> Esito<void> {
        const auto scritto =
            scriviRiga(QStringLiteral("Parametri"), QString(), {},
                       QStringList{QStringLiteral("codice")} + nomiParametri(), valoriParametri(riga));
        if (!scritto)
            return Errore{scritto.errore()};
        return {};
    });
}

Esito<Controllo<RigaParametri>> Archivio::salvaParametriControllati(const RigaParametri& riga,
                                                                    const Lettura<RigaParametri>& letta) {
    return salvaControllata<RigaParametri>(
        QStringLiteral("Parametri"), riga.codice, letta, [&] { return leggiParametri(); },
        [&] { return salvaParametri(riga); });
}

} // namespace offertix

// Archivio's revisions: every confirmed summary kept as it was, with a frozen copy of the sheet
// rows and the parameter row that produced it, and the actual costs typed for it afterwards.
//
// Tables (codice and revisione first in each, unique together):
//   Revisioni       data, utente, v1 .. v11 (the amounts as shown), migrazione
//   RevLavorazioni  Lavorazioni's columns       RevMateriali  Materiali's columns
//   RevCosti        Costi's columns              RevParametri  p1 .. p21
//   Consuntivi      v1 .. v11, the actual cost of each summary line (NULL: not given)
//   RevOrigine      origine, darevisione: how a revision not confirmed in the summary's window
//                   came to be (a quick quote, a re-pricing of revision darevisione); none for a
//                   confirm, so the registers of earlier versions need nothing more
// The SQL here is plain enough for either engine: bound values, no engine's own functions, the
// revision number computed as the largest plus one inside the write transaction; the tables are
// made through the engine, in its types.

#include "store/archivio.h"
#include "store/archiviointerno.h"
#include "store/motore.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace offertix {

namespace {

QList<Colonna> delFoglio(Foglio foglio) {
    QList<Colonna> c;
    for (const QString& nome : Archivio::colonne(foglio))
        // The option columns of Materiali hold small whole numbers, as in the sheet's own table.
        c.append({nome,
                  foglio == Foglio::Materiali && nome.startsWith(QLatin1Char('p')) ? QStringLiteral("INTEGER")
                                                                                   : QStringLiteral("REAL"),
                  {}});
    return c;
}

const char* const Revisioni = "Revisioni";
const char* const Consuntivi = "Consuntivi";

// Which frozen copy holds which sheet.
struct Copia {
    Foglio foglio;
    const char* tabella;
};
constexpr Copia Copie[] = {{Foglio::Lavorazioni, "RevLavorazioni"},
                           {Foglio::Materiali, "RevMateriali"},
                           {Foglio::Costi, "RevCosti"}};
const char* const RevParametri = "RevParametri";
const char* const RevOrigine = "RevOrigine";

QStringList colonneImporti() {
    return Archivio::colonne(Foglio::Totali);
}

// codice and revisione, then the value columns.
QList<Colonna> tutteLeColonne(const TabellaRevisione& t) {
    return QList<Colonna>{
               {QStringLiteral("codice"), QStringLiteral("INTEGER"), QStringLiteral("NOT NULL")},
               {QStringLiteral("revisione"), QStringLiteral("INTEGER"), QStringLiteral("NOT NULL")}} +
           t.colonne;
}

QString creazione(const Motore& motore, const TabellaRevisione& t) {
    QStringList d;
    for (const Colonna& c : tutteLeColonne(t))
        d << QStringLiteral("%1 %2 %3").arg(c.nome, motore.tipo(c.tipo), c.vincolo).trimmed();
    return motore.creaTabella(QLatin1String(t.nome), d.join(QStringLiteral(", ")));
}

QString indice(const TabellaRevisione& t) {
    return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1_revisione ON %1 (codice, revisione)")
        .arg(QLatin1String(t.nome));
}

Errore erroreDi(const Motore& motore, const QSqlQuery& q) {
    return Errore{motore.motivo(q.lastError())};
}

QVariant valore(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

std::optional<double> numero(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// INSERT INTO tabella (codice, revisione, colonne...) VALUES (?, ...).
Esito<void> inserisci(const Motore& motore, const QSqlDatabase& db, const QString& tabella,
                      const QStringList& colonne, const QVariantList& valori) {
    QSqlQuery q(db);
    const QStringList segnaposti(colonne.size(), QStringLiteral("?"));
    if (!q.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(tabella, colonne.join(QStringLiteral(", ")), segnaposti.join(QStringLiteral(", ")))))
        return erroreDi(motore, q);
    for (const QVariant& v : valori)
        q.addBindValue(v);
    if (!q.exec())
        return erroreDi(motore, q);
    return {};
}

// One row of a revision's table by code and number: its columns, or nullopt when none.
Esito<std::optional<Riga>> rigaRevisione(const Motore& motore, const QSqlDatabase& db, const QString& tabella,
                                         const QStringList& colonne, qint32 codice, int numero) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE codice = ? AND revisione = ?")
                  .arg(colonne.join(QStringLiteral(", ")), tabella));
    q.addBindValue(codice);
    q.addBindValue(numero);
    if (!q.exec())
        return erroreDi(motore, q);
    if (!q.next())
        return q.lastError().isValid() ? Esito<std::optional<Riga>>(erroreDi(motore, q))
                                       : std::optional<Riga>();
    Riga riga;
    for (int i = 0; i < colonne.size(); ++i)
        riga.insert(colonne[i], offertix::numero(q.value(i)));
    return std::optional<Riga>(riga);
}

Revisione revisioneDa(const QSqlQuery& q, qint32 codice) {
    Revisione r;
    r.codice = codice;
    r.numero = q.value(0).toInt();
    r.data = q.value(1).toString();
    r.utente = q.value(2).toString();
    const QStringList importi = colonneImporti();
    for (int i = 0; i < importi.size(); ++i)
        r.importi.insert(importi[i], numero(q.value(3 + i)));
    const int dopo = 3 + int(importi.size());
    r.migrazione = q.value(dopo).toInt() != 0;
    switch (q.value(dopo + 1).toInt()) {
    case int(OrigineRevisione::PreventivoRapido):
        r.origine = OrigineRevisione::PreventivoRapido;
        break;
    case int(OrigineRevisione::Riprezzo):
        r.origine = OrigineRevisione::Riprezzo;
        r.daRevisione = q.value(dopo + 2).toInt();
        break;
    default: // no row (a confirm), or a kind this version does not know
        break;
    }
    return r;
}

// Followed by a condition on r.codice (and r.revisione).
QString selezioneRevisione() {
    QStringList importi;
    for (const QString& c : colonneImporti())
        importi << QStringLiteral("r.") + c;
    return QStringLiteral("SELECT r.revisione, r.data, r.utente, %1, r.migrazione, o.origine, o.darevisione "
                          "FROM Revisioni r LEFT JOIN RevOrigine o ON o.codice = r.codice AND o.revisione = "
                          "r.revisione")
        .arg(importi.join(QStringLiteral(", ")));
}

} // namespace

QString revisioniMancanti() {
    return QStringLiteral("SELECT (SELECT COUNT(*) FROM Totali WHERE codice <> 0) - (SELECT COUNT(*) FROM "
                          "Revisioni WHERE revisione = 1)");
}

const QList<TabellaRevisione>& tabelleRevisione() {
    static const QList<TabellaRevisione> elenco = [] {
        QList<TabellaRevisione> t;
        t.append(
            {Revisioni, QList<Colonna>{{QStringLiteral("data"), QStringLiteral("TEXT"), {}},
                                       {QStringLiteral("utente"), QStringLiteral("TEXT"), {}}} +
                            numerate("v", 11, "REAL") +
                            QList<Colonna>{{QStringLiteral("migrazione"), QStringLiteral("INTEGER"), {}}}});
        for (const Copia& c : Copie)
            t.append({c.tabella, delFoglio(c.foglio)});
        t.append({RevParametri, numerate("p", NumeroParametri, "REAL")});
        t.append({Consuntivi, numerate("v", 11, "REAL")});
        t.append({RevOrigine, {{QStringLiteral("origine"), QStringLiteral("INTEGER"), {}},
                               {QStringLiteral("darevisione"), QStringLiteral("INTEGER"), {}}}});
        return t;
    }();
    return elenco;
}

QString Archivio::utenteDiSistema() {
    for (const char* variabile : {"USER", "LOGNAME", "USERNAME"}) {
        const QString nome = qEnvironmentVariable(variabile).trimmed();
        if (!nome.isEmpty())
            return nome;
    }
#ifdef Q_OS_UNIX
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
#endif
    return {};
}

QString Archivio::utenteRevisione() const {
    // The role is the session's for as long as the register is open: asked once.
    if (m_ruolo.isNull())
        m_ruolo = m_motore->ruolo(QSqlDatabase::database(m_connessione, false));
    const QString login = utenteDiSistema();
    // Within the column revisions always had: a register of an earlier version, and any
    // program that shows it, reads it as the user's name it always was.
    if (m_ruolo.isEmpty() || m_ruolo == login)
        return login;
    return login.isEmpty() ? m_ruolo : QStringLiteral("%1 (%2)").arg(login, m_ruolo);
}

Esito<void> Archivio::registraConferma(qint32 codice) {
    QSqlQuery& q = istruzione(QStringLiteral("INSERT INTO Conferme (codice, data) VALUES (?, ?) "
                                             "ON CONFLICT (codice) DO UPDATE SET data = excluded.data"));
    if (!esegui(q, {codice, QDateTime::currentDateTime().toString(Qt::ISODate)}))
        return errore(q);
    return {};
}

Esito<void> Archivio::controllaRevisioni() const {
    if (!m_motore->tipiVincolanti())
        return {};
    const QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    for (const TabellaRevisione& t : tabelleRevisione()) {
        const auto trovata = trovaTabella(*m_motore, db, QLatin1String(t.nome));
        if (!trovata)
            return Errore{trovata.errore()};
        if (trovata->genere.isEmpty())
            continue;
        const QList<Colonna> colonne = tutteLeColonne(t);
        for (const Colonna& c : colonne)
            if (!trovata->tipi.contains(c.nome))
                return Errore{QStringLiteral("nella tabella %1 manca la colonna %2")
                                  .arg(QLatin1String(t.nome), c.nome)};
        if (auto e = controllaTipi(*m_motore, QLatin1String(t.nome), *trovata, colonne); !e)
            return e;
    }
    return {};
}

Esito<bool> Archivio::salvaTotali(qint32 codice, const Riga& totali, OrigineRevisione origine,
                                  int daRevisione) {
    bool salvati = false;
    const auto esito = inTransazione([&]() -> Esito<void> {
        if (codice != 0) {
            const auto esiste = modelloEsiste(codice);
            if (!esiste)
                return Errore{esiste.errore()};
            if (!*esiste)
                return {};
        }
        if (origine == OrigineRevisione::Riprezzo) {
            QSqlQuery q(QSqlDatabase::database(m_connessione, false));
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT MAX(revisione) FROM Revisioni WHERE codice = ?"));
            q.addBindValue(codice);
            if (!q.exec() || !q.next())
                return errore(q);
            if (q.value(0).toInt() != daRevisione)
                return {};
        }
        const QStringList nomi = colonne(Foglio::Totali);
        QVariantList valori{codice};
        for (const QString& c : nomi)
            valori << valore(totali.value(c));
        const auto scritto = scriviRiga(nomeTabella(Foglio::Totali), QStringLiteral("codice = ?"), {codice},
                                        QStringList{QStringLiteral("codice")} + nomi, valori);
        if (!scritto)
            return Errore{scritto.errore()};
        if (auto e = registraConferma(codice); !e)
            return e;
        if (codice != 0)
            if (auto e = registraRevisione(codice, totali, origine, daRevisione); !e)
                return e;
        salvati = true;
        return {};
    });
    if (!esito)
        return Errore{esito.errore()};
    return salvati;
}

Esito<void> Archivio::registraRevisione(qint32 codice, const Riga& importi, OrigineRevisione origine,
                                        int daRevisione) {
    const QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Under the transaction's write lock: no other program can take the number meanwhile.
    q.prepare(QStringLiteral("SELECT MAX(revisione) FROM Revisioni WHERE codice = ?"));
    q.addBindValue(codice);
    if (!q.exec() || !q.next())
        return errore(q);
    const int numero = q.value(0).isNull() ? 1 : q.value(0).toInt() + 1;
    q.finish();

    const QStringList chiave{QStringLiteral("codice"), QStringLiteral("revisione")};
    const QVariantList valoriChiave{codice, numero};
    for (const Copia& c : Copie) {
        const auto riga = caricaRiga(c.foglio, codice);
        if (!riga)
            return Errore{riga.errore()};
        if (!*riga)
            continue;
        QVariantList valori = valoriChiave;
        const QStringList colonne = Archivio::colonne(c.foglio);
        for (const QString& col : colonne)
            valori << valore((*riga)->value(col));
        if (auto e = inserisci(*m_motore, db, QLatin1String(c.tabella), chiave + colonne, valori); !e)
            return e;
    }
    const auto parametri = leggiParametri();
    if (!parametri)
        return Errore{parametri.errore()};
    if (*parametri) {
        QVariantList valori = valoriChiave;
        for (const auto& p : (*parametri)->p)
            valori << valore(p);
        if (auto e = inserisci(*m_motore, db, QLatin1String(RevParametri),
                               chiave + nomi(numerate("p", NumeroParametri, "REAL")), valori);
            !e)
            return e;
    }
    QVariantList valori = valoriChiave;
    valori << QDateTime::currentDateTime().toString(Qt::ISODate) << utenteRevisione();
    for (const QString& col : colonneImporti())
        valori << valore(importi.value(col));
    valori << 0;
    if (auto e = inserisci(*m_motore, db, QLatin1String(Revisioni),
                           chiave + QStringList{QStringLiteral("data"), QStringLiteral("utente")} +
                               colonneImporti() + QStringList{QStringLiteral("migrazione")},
                           valori);
        !e)
        return e;
    if (origine == OrigineRevisione::Conferma)
        return {};
    return inserisci(*m_motore, db, QLatin1String(RevOrigine),
                     chiave + QStringList{QStringLiteral("origine"), QStringLiteral("darevisione")},
                     valoriChiave + QVariantList{int(origine), origine == OrigineRevisione::Riprezzo
                                                                   ? QVariant(daRevisione)
                                                                   : QVariant(QMetaType(QMetaType::Int))});
}

void Archivio::preparaRevisioni() {
    if (creaRevisioni())
        migraRevisioni();
}

bool Archivio::creaRevisioni() {
    QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    // On a server each statement is a round trip: tables and indexes its opening found there are
    // not asked for again.
    QStringList tabelle, indici;
    for (const TabellaRevisione& t : tabelleRevisione()) {
        tabelle << QLatin1String(t.nome);
        indici << QLatin1String(t.nome) + QStringLiteral("_revisione");
    }
    if (!giaNelCatalogo(db, tabelle, indici)) {
        QSqlQuery q(db);
        for (const TabellaRevisione& t : tabelleRevisione())
            if (!q.exec(creazione(*m_motore, t)) || !q.exec(indice(t)))
                return false; // read-only, or held: the operations on revisions say why they fail
    }
    return true;
}

void Archivio::migraRevisioni() {
    QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    // Models confirmed before revisions were kept: revision 1 from their Totali row, copies of
    // the sheets and the parameters as they stand now, marked as made at migration. The rows
    // that need it are chosen by one condition, the same in every statement, and Revisioni is
    // written last, so each statement still sees the models without a revision.
    const QString senza = QStringLiteral(
        "FROM Totali t WHERE t.codice <> 0 AND NOT EXISTS (SELECT 1 FROM Revisioni r WHERE r.codice = "
        "t.codice) AND EXISTS (SELECT 1 FROM Modello m WHERE m.codice = t.codice)");
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Every start looks, so it must be quick on a large register: as many revisions 1 as
        // summaries under a model code say that none is missing (the program never keeps a
        // revision without its Totali row), two counts over indexes, a third of the exact
        // look (34 against 91 ms for 100,000 models).
        if (!q.exec(revisioniMancanti()) || !q.next() || q.value(0).toLongLong() <= 0)
            return;
        q.finish();
        if (!q.exec(QStringLiteral("SELECT 1 ") + senza + QStringLiteral(" LIMIT 1")) || !q.next())
            return;
    }
    const auto migrazione = inTransazione([&]() -> Esito<void> {
        QSqlQuery q(db);
        for (const Copia& c : Copie) {
            const QString colonne = Archivio::colonne(c.foglio).join(QStringLiteral(", "));
            QStringList prese;
            for (const QString& col : Archivio::colonne(c.foglio))
                prese << QStringLiteral("s.") + col;
            if (!q.exec(
                    QStringLiteral("INSERT INTO %1 (codice, revisione, %2) SELECT s.codice, 1, %3 FROM %4 s "
                                   "WHERE s.codice IN (SELECT t.codice %5)")
                        .arg(QLatin1String(c.tabella), colonne, prese.join(QStringLiteral(", ")),
                             Archivio::nomeTabella(c.foglio), senza)))
                return errore(q);
        }
        const auto parametri = leggiParametri();
        if (!parametri)
            return Errore{parametri.errore()};
        if (*parametri) {
            const QStringList colonne = nomi(numerate("p", NumeroParametri, "REAL"));
            // A bound value in a SELECT's list has no type of its own on every engine (PostgreSQL
            // would take it for text): the cast says it is a number, of double precision.
            const QStringList segnaposti(colonne.size(), QStringLiteral("CAST(? AS DOUBLE PRECISION)"));
            q.prepare(
                QStringLiteral("INSERT INTO RevParametri (codice, revisione, %1) SELECT t.codice, 1, %2 %3")
                    .arg(colonne.join(QStringLiteral(", ")), segnaposti.join(QStringLiteral(", ")), senza));
            for (const auto& p : (*parametri)->p)
                q.addBindValue(valore(p));
            if (!q.exec())
                return errore(q);
        }
        // The moment is the summary's last confirmation when the file knows it.
        QStringList prese;
        for (const QString& col : colonneImporti())
            prese << QStringLiteral("t.") + col;
        q.prepare(
            QStringLiteral("INSERT INTO Revisioni (codice, revisione, data, utente, %1, migrazione) "
                           "SELECT t.codice, 1, COALESCE((SELECT c.data FROM Conferme c WHERE c.codice = "
                           "t.codice), ?), NULL, %2, 1 %3")
                .arg(colonneImporti().join(QStringLiteral(", ")), prese.join(QStringLiteral(", ")), senza));
        q.addBindValue(QDateTime::currentDateTime().toString(Qt::ISODate));
        if (!q.exec())
            return errore(q);
        return {};
    });
    Q_UNUSED(migrazione);
}

Esito<QList<Revisione>> Archivio::revisioni(qint32 codice) const {
    // Revisions the opening may still have to migrate are there first.
    attendiVerifica();
    QSqlQuery q(QSqlDatabase::database(m_connessione, false));
    q.setForwardOnly(true);
    q.prepare(selezioneRevisione() + QStringLiteral(" WHERE r.codice = ? ORDER BY r.revisione"));
    q.addBindValue(codice);
    if (!q.exec())
        return errore(q);
    QList<Revisione> elenco;
    while (q.next())
        elenco.append(revisioneDa(q, codice));
    if (q.lastError().isValid())
        return errore(q);
    return elenco;
}

Esito<std::optional<CopiaRevisione>> Archivio::caricaRevisione(qint32 codice, int numero) const {
    // Revisions the opening may still have to migrate are there first.
    attendiVerifica();
    const QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(selezioneRevisione() + QStringLiteral(" WHERE r.codice = ? AND r.revisione = ?"));
    q.addBindValue(codice);
    q.addBindValue(numero);
    if (!q.exec())
        return errore(q);
    if (!q.next())
        return q.lastError().isValid() ? Esito<std::optional<CopiaRevisione>>(errore(q))
                                       : std::optional<CopiaRevisione>();
    CopiaRevisione copia;
    copia.revisione = revisioneDa(q, codice);
    q.finish();
    for (const Copia& c : Copie) {
        auto riga = rigaRevisione(*m_motore, db, QLatin1String(c.tabella), Archivio::colonne(c.foglio),
                                  codice, numero);
        if (!riga)
            return Errore{riga.errore()};
        (c.foglio == Foglio::Lavorazioni ? copia.lavorazioni
         : c.foglio == Foglio::Materiali ? copia.materiali
                                         : copia.costi) = *riga;
    }
    const QStringList colonne = nomi(numerate("p", NumeroParametri, "REAL"));
    const auto parametri = rigaRevisione(*m_motore, db, QLatin1String(RevParametri), colonne, codice, numero);
    if (!parametri)
        return Errore{parametri.errore()};
    if (*parametri) {
        RigaParametri p;
        for (int i = 0; i < NumeroParametri; ++i)
            p.p[size_t(i)] = (*parametri)->value(colonne[i]);
        copia.parametri = p;
    }
    return std::optional<CopiaRevisione>(copia);
}

Esito<std::optional<Riga>> Archivio::caricaConsuntivo(qint32 codice, int numero) const {
    // Revisions the opening may still have to migrate are there first.
    attendiVerifica();
    return rigaRevisione(*m_motore, QSqlDatabase::database(m_connessione, false), QLatin1String(Consuntivi),
                         colonneImporti(), codice, numero);
}

Esito<void> Archivio::salvaConsuntivo(qint32 codice, int numero, const Riga& effettivi) {
    return inTransazione([&]() -> Esito<void> {
        QSqlQuery q(QSqlDatabase::database(m_connessione, false));
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM Revisioni WHERE codice = ? AND revisione = ?"));
        q.addBindValue(codice);
        q.addBindValue(numero);
        if (!q.exec() || !q.next())
            return errore(q);
        if (q.value(0).toInt() == 0)
            return Errore{
                QStringLiteral("la revisione %1 del modello %2 non c'è più").arg(numero).arg(codice)};
        q.finish();
        QVariantList valori{codice, numero};
        for (const QString& col : colonneImporti())
            valori << valore(effettivi.value(col));
        const auto scritto = scriviRiga(
            QLatin1String(Consuntivi), QStringLiteral("codice = ? AND revisione = ?"), {codice, numero},
            QStringList{QStringLiteral("codice"), QStringLiteral("revisione")} + colonneImporti(), valori);
        if (!scritto)
            return Errore{scritto.errore()};
        return {};
    });
}

Esito<QList<ConsuntivoUltimo>> Archivio::consuntiviUltimeRevisioni() const {
    // Revisions the opening may still have to migrate are there first.
    attendiVerifica();
    QStringList colonne;
    for (const QString& col : colonneImporti())
        colonne << QStringLiteral("r.") + col;
    for (const QString& col : colonneImporti())
        colonne << QStringLiteral("c.") + col;
    QSqlQuery q(QSqlDatabase::database(m_connessione, false));
    q.setForwardOnly(true);
    // Walked from the actual costs, which few revisions have: every opening of the register runs
    // it, and from the revisions it would read them all (212 ms for 100,000 models, against none).
    if (!q.exec(QStringLiteral(
                    "SELECT c.codice, c.revisione, %1 FROM Consuntivi c JOIN Revisioni r ON r.codice = "
                    "c.codice AND r.revisione = c.revisione WHERE c.revisione = (SELECT MAX(x.revisione) "
                    "FROM Revisioni x WHERE x.codice = c.codice) ORDER BY c.codice")
                    .arg(colonne.join(QStringLiteral(", ")))))
        return errore(q);
    QList<ConsuntivoUltimo> elenco;
    const QStringList importi = colonneImporti();
    while (q.next()) {
        ConsuntivoUltimo u;
        u.codice = q.value(0).toInt();
        u.numero = q.value(1).toInt();
        for (int i = 0; i < importi.size(); ++i) {
            u.importi.insert(importi[i], numero(q.value(2 + i)));
            u.effettivi.insert(importi[i], numero(q.value(2 + int(importi.size()) + i)));
        }
        elenco.append(u);
    }
    if (q.lastError().isValid())
        return errore(q);
    return elenco;
}

} // namespace offertix

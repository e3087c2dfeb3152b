// Opening a register: a SQLite file (its header, the files SQLite keeps beside it, its length,
// its quick check, run aside when it may be) or a PostgreSQL server; the program's tables
// checked against the schema and the missing ones made; old summaries migrated to revisions.

#include "store/apertura.h"

#include "core/motivosistema.h"
#include "store/archivio.h"
#include "store/archiviointerno.h"
#include "store/motorefile.h"
#include "store/motoreserver.h"
#include "store/verificaindisparte.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <array>

namespace offertix {

namespace {

QAtomicInt contatoreConnessioni;

QString nuovaConnessione() {
    return QStringLiteral("offertix-%1").arg(contatoreConnessioni.fetchAndAddRelaxed(1));
}

// The program's files all lie in one folder: a message names them by their file name.
QString nomeBreve(const QString& percorso) {
    return QFileInfo(percorso).fileName();
}

quint32 grande32(const char* p) {
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8) |
           quint32(quint8(p[3]));
}

qint64 dimensionePagina(const QByteArray& testa) {
    const quint32 v = (quint32(quint8(testa[16])) << 8) | quint8(testa[17]);
    return v == 1 ? 65536 : qint64(v);
}

// The first 100 bytes say what kind of file it is, before SQLite reads any of it.
Esito<QByteArray> controllaTesta(const QString& percorso) {
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        return Errore{QStringLiteral("il file non si può leggere (%1)").arg(motivoFile(file))};
    const QByteArray testa = file.read(100);
    if (testa.size() < 100)
        return Errore{QStringLiteral("il file è vuoto o troncato")};
    if (testa.mid(4, 15) == "Standard Jet DB" || testa.mid(4, 15) == "Standard ACE DB")
        return Errore{QStringLiteral("è un file di Microsoft Access, non di Offertix")};
    if (!testa.startsWith(QByteArray("SQLite format 3\0", 16)))
        return Errore{QStringLiteral("il file non è un database di Offertix")};
    return testa;
}

// The copy of page 1 that a rollback journal saved, when it holds one whose checksum is right
// (SQLite stops a rollback at the first record whose checksum is wrong).
std::optional<QByteArray> primaPaginaDelGiornale(QFile& giornale, qint64& paginaGiornale) {
    const QByteArray testa = giornale.read(28);
    static const QByteArray magico("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    if (testa.size() < 28 || !testa.startsWith(magico))
        return std::nullopt;
    const quint32 record = grande32(testa.constData() + 8);
    const quint32 seme = grande32(testa.constData() + 12);
    const qint64 settore = grande32(testa.constData() + 20);
    paginaGiornale = grande32(testa.constData() + 24);
    if (settore < 32 || settore > 65536 || paginaGiornale < 512 || paginaGiornale > 65536)
        return std::nullopt;
    const qint64 passo = 4 + paginaGiornale + 4;
    const qint64 quanti =
        record != 0 && record != 0xffffffffu ? qint64(record) : (giornale.size() - settore) / passo;
    for (qint64 i = 0; i < quanti; ++i) {
        if (!giornale.seek(settore + i * passo))
            return std::nullopt;
        const QByteArray voce = giornale.read(passo);
        if (voce.size() < passo)
            return std::nullopt;
        if (grande32(voce.constData()) != 1)
            continue;
        const QByteArray pagina = voce.mid(4, paginaGiornale);
        quint32 somma = seme;
        for (qint64 j = paginaGiornale - 200; j > 0; j -= 200)
            somma += quint8(pagina[j]);
        if (somma != grande32(voce.constData() + 4 + paginaGiornale))
            return std::nullopt;
        return pagina;
    }
    return std::nullopt;
}

// What lies beside the file and SQLite would apply to it as its own when it opens it. This
// program's files always use the rollback journal: a -wal beside one whose header says so comes
// from another database. A hot -journal belongs to the file when its copy of page 1, taken
// before the interrupted write, is the file's page 1 as it was then: the change counter is the
// file's, or one less when the write had already reached the header. A backup copied back
// over a file whose writer was killed has an older counter, and a rollback would write the
// killed program's pages into it.
Esito<void> controllaAccanto(const QString& percorso, const QByteArray& testa, ResocontoApertura& resoconto) {
    const bool rollback = testa[18] == 1 && testa[19] == 1;
    const QString wal = percorso + QStringLiteral("-wal");
    if (rollback && QFileInfo::exists(wal)) {
        resoconto.colpevole = wal;
        return Errore{QStringLiteral("accanto al file c'è %1, un registro di scritture (WAL) che non è "
                                     "suo, perché i database di Offertix non ne usano: applicarlo "
                                     "sostituirebbe i dati. Va spostato altrove")
                          .arg(nomeBreve(wal))};
    }
    const QString journal = percorso + QStringLiteral("-journal");
    // Whether the journal beside the file now is another file's. Another program writing at
    // this moment has a live journal of its own that may have moved on since the header was
    // read: only a mismatch that stays is refused.
    const auto estraneo = [&](const QByteArray& intestazione) {
        QFile giornale(journal);
        if (!giornale.exists() || !giornale.open(QIODevice::ReadOnly))
            return false;
        qint64 paginaGiornale = 0;
        const auto copia = primaPaginaDelGiornale(giornale, paginaGiornale);
        if (!copia)
            return false;
        const quint32 contatore = grande32(intestazione.constData() + 24);
        const quint32 salvato = grande32(copia->constData() + 24);
        return paginaGiornale != dimensionePagina(intestazione) ||
               (contatore != salvato && contatore != salvato + 1);
    };
    if (!estraneo(testa))
        return {};
    for (int prova = 0; prova < 3; ++prova) {
        QThread::msleep(100);
        const auto ancora = controllaTesta(percorso);
        if (!ancora || !estraneo(*ancora))
            return {};
    }
    resoconto.colpevole = journal;
    return Errore{QStringLiteral("accanto al file c'è %1, lasciato da una scrittura interrotta, che non "
                                 "appartiene a questo file (forse il file è stato ripristinato da una "
                                 "copia): applicarlo lo guasterebbe. Va spostato altrove")
                      .arg(nomeBreve(journal))};
}

// The state of the file and of what SQLite keeps beside it, to tell afterwards whether opening
// changed any of them.
struct Traccia {
    bool esiste = false;
    qint64 lunghezza = 0;
    qint64 modifica = 0;
    bool operator==(const Traccia&) const = default;
};

std::array<Traccia, 3> traccia(const QString& percorso) {
    std::array<Traccia, 3> t;
    const QString nomi[] = {percorso, percorso + QStringLiteral("-journal"),
                            percorso + QStringLiteral("-wal")};
    for (int i = 0; i < 3; ++i) {
        const QFileInfo info(nomi[i]);
        if (info.exists())
            t[size_t(i)] = {true, info.size(), info.lastModified().toMSecsSinceEpoch()};
    }
    return t;
}

QString accaduto(const std::array<Traccia, 3>& prima, const std::array<Traccia, 3>& dopo,
                 const QString& percorso) {
    if (prima[1].esiste && prima[1] != dopo[1])
        return QStringLiteral("SQLite vi ha annullato una scrittura rimasta a metà, che %1 registrava")
            .arg(nomeBreve(percorso + QStringLiteral("-journal")));
    if (prima[2].esiste && prima[2] != dopo[2])
        return QStringLiteral("SQLite vi ha riportato le scritture di %1")
            .arg(nomeBreve(percorso + QStringLiteral("-wal")));
    if (prima[0] != dopo[0])
        return QStringLiteral("il file è stato modificato durante l'apertura");
    return {};
}

// A missing file is built under a provisional name beside it ("Offertix-nuovo.mdb") and takes
// its name only once its tables are committed, so a program stopped during its first start
// leaves no empty or half-made file under the real name, which every later start would refuse.
// What such a stop leaves under the provisional name (a hot journal included) is taken up by
// the next start. Two programs starting at once share the provisional file through SQLite's
// locks; the first rename puts it in place, and a rename never replaces a file.
Esito<void> creaFile(const Motore& motore, const QString& percorso, int attesaMs, ResocontoApertura& resoconto) {
    const QFileInfo info(percorso);
    const QString provvisorio = info.absoluteDir().filePath(
        QStringLiteral("%1-nuovo%2")
            .arg(info.completeBaseName(),
                 info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix()));
    // Something else under the provisional name is reported by that name: it is what stops
    // every start, not the file that does not exist yet.
    const QFileInfo lasciato(provvisorio);
    if (lasciato.exists() && lasciato.size() > 0) {
        const auto testa = controllaTesta(provvisorio);
        if (!testa || !lasciato.isFile()) {
            resoconto.colpevole = provvisorio;
            return Errore{
                QStringLiteral("il file provvisorio %1, che il programma crea al primo avvio, "
                               "contiene altro (%2): va eliminato o spostato")
                    .arg(nomeBreve(provvisorio), testa ? QStringLiteral("non è un file") : testa.errore())};
        }
    }
    Esito<void> esito;
    const QString nome = nuovaConnessione();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(motore.driver(), nome);
        db.setDatabaseName(provvisorio);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(attesaMs));
        if (!db.open()) {
            esito = Errore{
                QStringLiteral("nella cartella %1 non si può creare il file: è di sola lettura o manca "
                               "il permesso di scrivervi")
                    .arg(QDir::toNativeSeparators(info.absolutePath()))};
        } else {
            QSqlQuery q(db);
            const auto erroreDi = [&](const QSqlQuery& q) { return Errore{motore.motivo(q.lastError())}; };
            esito = [&]() -> Esito<void> {
                // Qt's SQLite driver reads every text as UTF-16: a file that stores its texts
                // that way gives them back without a conversion per row, a good share of
                // listing a large register. The encoding is fixed when the first table is made,
                // so it concerns only files made here; files of any encoding are read alike.
                if (!q.exec(QStringLiteral("PRAGMA encoding = 'UTF-16'")))
                    return erroreDi(q);
                if (!q.exec(motore.iniziaScrittura()))
                    return erroreDi(q);
                for (const Tabella& t : tabelle())
                    if (!q.exec(creaTabella(motore, t))) {
                        const Errore e = erroreDi(q);
                        q.exec(QStringLiteral("ROLLBACK"));
                        return e;
                    }
                if (!q.exec(QStringLiteral("COMMIT")))
                    return erroreDi(q);
                return {};
            }();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    if (!esito && lasciato.exists()) {
        resoconto.colpevole = provvisorio;
        return Errore{QStringLiteral("nel file provvisorio %1, rimasto da un primo avvio interrotto: %2")
                          .arg(nomeBreve(provvisorio), esito.errore())};
    }
    if (esito && !QFile::rename(provvisorio, percorso)) {
        if (!QFileInfo::exists(percorso))
            return Errore{QStringLiteral("il file nuovo non si può mettere al suo posto")};
        // Another program's file took the name first: this one is not needed.
        QFile::remove(provvisorio);
    }
    return esito;
}

} // namespace

Esito<std::unique_ptr<Archivio>> Archivio::apriServer(const QString& stringa, const QString& nome,
                                                      Verifica verifica) {
    const QString connessione = nuovaConnessione();
    auto motore = std::make_unique<MotoreServer>(stringa);
    const Motore& m = *motore;
    std::unique_ptr<Archivio> archivio(new Archivio(connessione, nome, std::move(motore)));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(m.driver(), connessione);
        if (auto aperto = m.apri(db); !aperto)
            return Errore{aperto.errore()};
    }
    if (auto e = archivio->preparaServer(verifica); !e)
        return Errore{e.errore()};
    return archivio;
}

// The program's tables on the server: each one there checked as on a file (kind, columns,
// types, the unique code, plus the order column), the missing ones made in one transaction.
Esito<void> Archivio::preparaServer(Verifica verifica) {
    const QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    QSet<QString> indici;
    auto catalogo = m_motore->catalogo(db, &indici);
    if (catalogo && !*catalogo)
        return Errore{catalogo->errore()};
    std::optional<Fotografia> fotografia;
    if (catalogo)
        fotografia.emplace(m_connessione, std::move(**catalogo), std::move(indici));
    QStringList mancanti;
    if (auto e = controllaSchema(mancanti); !e)
        return e;
    if (auto e = controllaRevisioni(); !e)
        return e;
    const auto mancantiOfferta = aggiunteMancanti();
    if (!mancantiOfferta)
        return Errore{mancantiOfferta.errore()};
    // What is made from here on is not in the snapshot.
    if (!mancanti.isEmpty() || !mancantiOfferta->isEmpty())
        fotografia.reset();
    if (auto e = creaMancanti(mancanti); !e)
        return e;
    creaAggiunte(*mancantiOfferta);
    // The search by description takes the first in table order: on the server the order is a
    // column of its own, which the index carries, or the planner may walk the whole table in
    // that order looking for the description.
    if (!mancanti.isEmpty())
        (void)esegui(QStringLiteral("CREATE INDEX IF NOT EXISTS Modello_descr ON Modello (descr, ordine)"));
    if (verifica == Verifica::InDisparte) {
        if (creaRevisioni())
            m_migrazioneRinviata = true;
        return {};
    }
    preparaRevisioni();
    return {};
}

Esito<std::unique_ptr<Archivio>> Archivio::apri(const QString& percorso, int attesaMs,
                                                ResocontoApertura* resoconto) {
    auto apertura = Apertura::apri(percorso, attesaMs, resoconto, Verifica::Subito);
    if (!apertura)
        return Errore{apertura.errore()};
    return std::move(apertura).valore()->prendiArchivio();
}

Apertura::Apertura(std::unique_ptr<Archivio> archivio) : m_archivio(std::move(archivio)) {}

Apertura::~Apertura() = default;

std::unique_ptr<Archivio> Apertura::prendiArchivio() {
    if (m_verifica)
        return nullptr;
    return std::move(m_archivio);
}

Esito<std::unique_ptr<Apertura>> Apertura::apriServer(const QString& stringa, const QString& nome,
                                                      Archivio::Verifica verifica) {
    auto archivio = Archivio::apriServer(stringa, nome, verifica);
    if (!archivio)
        return Errore{archivio.errore()};
    return std::unique_ptr<Apertura>(new Apertura(std::move(archivio).valore()));
}

Esito<std::unique_ptr<Apertura>> Apertura::apri(const QString& percorso, int attesaMs,
                                                ResocontoApertura* resoconto, Archivio::Verifica verifica) {
    using Verifica = Archivio::Verifica;
    auto motore = std::make_unique<MotoreFile>();
    ResocontoApertura locale;
    ResocontoApertura& r = resoconto ? *resoconto : locale;
    r = ResocontoApertura{};
    if (!QFileInfo::exists(percorso)) {
        // Another program may have put its file in place meanwhile: that one is opened.
        if (const auto creato = creaFile(*motore, percorso, attesaMs, r);
            !creato && !QFileInfo::exists(percorso))
            return Errore{creato.errore()};
        r = ResocontoApertura{};
    }
    const QFileInfo info(percorso);
    if (!info.isFile())
        return Errore{info.exists() ? QStringLiteral("non è un file")
                                    : QStringLiteral("il file non si trova")};
    const auto testa = controllaTesta(percorso);
    if (!testa)
        return Errore{testa.errore()};
    if (const auto accanto = controllaAccanto(percorso, *testa, r); !accanto)
        return Errore{accanto.errore()};
    // With the check aside, the list for the main window is read from here on, beside the
    // opening's own checks; it is kept only when the file opens without anything to make.
    std::unique_ptr<VerificaInDisparte> anticipata =
        verifica == Verifica::InDisparte ? VerificaInDisparte::avviaElenco(percorso) : nullptr;

    // From here on SQLite reads the file, and may roll back a journal left by a killed writer.
    const auto prima = traccia(percorso);
    auto aperto = [&]() -> Esito<std::unique_ptr<Apertura>> {
        const QString nome = nuovaConnessione();
        const Motore& m = *motore;
        std::unique_ptr<Apertura> apertura(
            new Apertura(std::unique_ptr<Archivio>(new Archivio(nome, percorso, std::move(motore)))));
        Archivio* archivio = apertura->m_archivio.get();
        QSqlDatabase db = QSqlDatabase::addDatabase(m.driver(), nome);
        db.setDatabaseName(percorso);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(attesaMs));
        if (auto aperto = m.apri(db); !aperto)
            return Errore{aperto.errore()};
        // Everything is read and checked before anything is written: an unusable file stays
        // as it was. The checks read the file's catalog as it is now, once.
        std::optional<Fotografia> fotografia;
        if (auto catalogo = m.catalogo(db, nullptr); catalogo && *catalogo)
            fotografia.emplace(nome, std::move(**catalogo));
        QStringList mancanti;
        if (auto e = archivio->controllaSchema(mancanti); !e)
            return Errore{e.errore()};
        if (auto e = archivio->controllaLunghezza(); !e)
            return Errore{e.errore()};
        const auto mancantiOfferta = archivio->aggiunteMancanti();
        if (!mancantiOfferta)
            return Errore{mancantiOfferta.errore()};
        // What is made from here on is not in the snapshot.
        fotografia.reset();
        // A file with nothing to make is only read until the check has spoken: the check may
        // go aside, and the first write waits for it.
        if (verifica == Verifica::InDisparte && mancanti.isEmpty() && mancantiOfferta->isEmpty() &&
            archivio->giaCompleto()) {
            if (anticipata) {
                // Its end is reported from the event loop: damage found is said even if
                // nothing is ever written.
                anticipata->procedi(revisioniMancanti(), [archivio] { archivio->attendiVerifica(); });
                apertura->m_verifica = std::move(anticipata);
                apertura->m_conclusa = false;
                archivio->m_varco = apertura.get();
                return apertura;
            }
        }
        // Read before the checks, of a file that is not to be kept as it is: dropped, and its
        // connection closed before anything is written.
        anticipata.reset();
        if (auto e = archivio->controllaIntegrita(); !e)
            return Errore{e.errore()};
        if (auto e = archivio->creaMancanti(mancanti); !e)
            return Errore{e.errore()};
        // The tables of the quote and of the register beside the six: a file that cannot take
        // them now (read-only) still serves the register, and what needs them says why it fails.
        archivio->creaAggiunte(*mancantiOfferta);
        archivio->preparaRevisioni();
        // Choosing a model by its description searches Modello.descr: an index keeps that
        // search short however large the register grows. Files made before it existed get it
        // here, once they are known to be usable; when one cannot take it (read-only, held by
        // another program) the search still works, by reading the table.
        QSqlQuery(db).exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Modello_descr ON Modello (descr)"));
        return apertura;
    };
    auto esito = aperto();
    if (!esito)
        r.accaduto = accaduto(prima, traccia(percorso), percorso);
    return esito;
}

// Each table of the program's schema against the file: a missing one is to be made; one there
// must be a table, hold every column with its declared type, accept a row that sets only the
// program's columns, and have the unique index on codice where the program makes one. Names
// are checked on every table first, so the most plain fault is the one reported.
Esito<void> Archivio::controllaSchema(QStringList& mancanti) const {
    const QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    struct Trovata {
        const Tabella* tabella;
        TabellaTrovata t;
    };
    QList<Trovata> trovate;
    for (const Tabella& t : tabelle()) {
        auto trovata = trovaTabella(*m_motore, db, QLatin1String(t.nome));
        if (!trovata)
            return Errore{trovata.errore()};
        if (trovata->genere.isEmpty()) {
            mancanti << QLatin1String(t.nome);
            continue;
        }
        if (trovata->genere != QLatin1String(t.genere))
            return Errore{QStringLiteral("al posto della tabella %1 il %2 ha una vista")
                              .arg(QLatin1String(t.nome), m_motore->luogo())};
        QStringList proprie = QStringList{QStringLiteral("codice")} + nomi(t.colonne);
        // Where the engine keeps no order of its own, the order of insertion is a column.
        if (m_motore->ordineDichiarato())
            proprie << m_motore->ordine();
        for (const QString& c : proprie)
            if (!trovata->tipi.contains(c))
                return Errore{
                    QStringLiteral("nella tabella %1 manca la colonna %2").arg(QLatin1String(t.nome), c)};
        trovate << Trovata{&t, *trovata};
    }
    for (const Trovata& trovata : trovate) {
        const Tabella& t = *trovata.tabella;
        const QString nome = QLatin1String(t.nome);
        if (auto e = controllaTipi(*m_motore, nome, trovata.t,
                                   QList<Colonna>{{QStringLiteral("codice"), QStringLiteral("INTEGER"), {}}} +
                                       t.colonne);
            !e)
            return e;
        const QStringList proprie =
            QStringList{QStringLiteral("codice"), m_motore->ordine()} + nomi(t.colonne);
        for (const QString& c : trovata.t.obbligatorie)
            if (!proprie.contains(c.toLower()))
                return Errore{QStringLiteral("la tabella %1 ha una colonna %2 che il programma non conosce e "
                                             "che non ammette valori vuoti")
                                  .arg(nome, c)};
        if (t.codiceUnico && !trovata.t.codiceUnico)
            return Errore{QStringLiteral("nella tabella %1 il codice non è unico: manca l'indice che "
                                         "tiene una sola riga per modello")
                              .arg(nome)};
    }
    return {};
}

// A file cut short (an interrupted copy, a disk that filled up elsewhere) opens and reads as if
// whole until a missing page is reached, and SQLite rounds a partial last page up. Its length
// must be the whole pages its header counts. Checked under a read lock, so that another
// program cannot grow the file meanwhile, and after SQLite has rolled back what a crash left
// half-way. A file in WAL mode keeps pages in its -wal file and is not measured.
Esito<void> Archivio::controllaLunghezza() const {
    const QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode")) || !q.next())
        return errore(q);
    if (q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        return {};
    q.finish();
    if (!q.exec(QStringLiteral("BEGIN")))
        return errore(q);
    struct Fine {
        const QSqlDatabase& db;
        ~Fine() { QSqlQuery(db).exec(QStringLiteral("COMMIT")); }
    } fine{db};
    if (!q.exec(QStringLiteral("SELECT c.page_count, s.page_size FROM pragma_page_count() AS c, "
                               "pragma_page_size() AS s")) ||
        !q.next())
        return errore(q);
    const qint64 attesa = q.value(0).toLongLong() * q.value(1).toLongLong();
    const qint64 pagina = q.value(1).toLongLong();
    q.finish();
    const qint64 lunghezza = QFileInfo(m_percorso).size();
    if (lunghezza < attesa)
        return Errore{QStringLiteral("il file è troncato o danneggiato: è lungo %1 byte invece di %2")
                          .arg(lunghezza)
                          .arg(attesa)};
    if (pagina > 0 && lunghezza % pagina != 0)
        return Errore{QStringLiteral("il file è danneggiato: la sua lunghezza, %1 byte, non è fatta di "
                                     "pagine intere da %2")
                          .arg(lunghezza)
                          .arg(pagina)};
    if (lunghezza > attesa)
        return Errore{QStringLiteral("il file è più lungo di quanto dice la sua intestazione (%1 byte invece "
                                     "di %2): è danneggiato o non è di Offertix")
                          .arg(lunghezza)
                          .arg(attesa)};
    return {};
}

// SQLite's quick check reads every page of the file (21 to 48 ms for 100,000 models): a damaged
// one is found before anything is written to it.
Esito<void> Archivio::controllaIntegrita() const {
    QSqlQuery q(QSqlDatabase::database(m_connessione, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA quick_check(100)")))
        return errore(q);
    int guasti = 0;
    while (q.next())
        if (q.value(0).toString() != QLatin1String("ok"))
            ++guasti;
    if (q.lastError().isValid())
        return errore(q);
    if (guasti > 0)
        return Errore{QStringLiteral("il file è danneggiato: il controllo di SQLite vi trova %1%2 errori")
                          .arg(guasti >= 100 ? QStringLiteral("almeno ") : QString())
                          .arg(guasti)};
    return {};
}

bool Archivio::giaCompleto() const {
    QSqlQuery q(QSqlDatabase::database(m_connessione, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'index')")))
        return false;
    QSet<QString> presenti;
    while (q.next())
        presenti.insert(q.value(0).toString().toLower());
    if (q.lastError().isValid())
        return false;
    QStringList attesi = tabelleDelProgramma();
    for (const TabellaRevisione& r : tabelleRevisione())
        attesi << QLatin1String(r.nome) + QStringLiteral("_revisione");
    attesi << QStringLiteral("Modello_descr");
    for (const QString& nome : attesi)
        if (!presenti.contains(nome.toLower()))
            return false;
    return true;
}

bool Apertura::elencoInArrivo() const {
    return m_verifica && m_verifica->elencoInLettura();
}

void Apertura::quandoElencoPronto(std::function<void()> fatto) {
    if (m_verifica) {
        m_verifica->quandoElencoPronto(std::move(fatto));
        return;
    }
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(fatto));
}

Esito<ElencoCompatto> Apertura::leggiElenco() {
    if (m_verifica)
        if (auto letto = m_verifica->prendiElenco())
            return std::move(*letto);
    return ElencoCompatto::leggi(*m_archivio);
}

void Apertura::primaDiScrivere() {
    if (m_verifica)
        m_verifica->scartaElenco();
}

std::optional<VerificaInDisparte::Risultato> Apertura::esito() {
    if (!m_verifica || m_conclusa)
        return std::nullopt;
    m_conclusa = true;
    return m_verifica->attendi();
}

void Archivio::attendiVerifica() const {
    // A server whose look for old summaries was left for now.
    if (m_migrazioneRinviata) {
        m_migrazioneRinviata = false;
        const_cast<Archivio*>(this)->migraRevisioni();
    }
    if (!m_varco)
        return;
    const auto preso = m_varco->esito();
    if (!preso)
        return;
    auto risultato = *preso;
    // When it could not run aside (the file held meanwhile), it runs here, as at an opening.
    if (risultato.stato == VerificaInDisparte::Stato::NonEseguita) {
        const auto e = controllaIntegrita();
        risultato.stato = e ? VerificaInDisparte::Stato::Integro : VerificaInDisparte::Stato::Danneggiato;
        risultato.revisioniDaFare = true;
    }
    if (risultato.stato == VerificaInDisparte::Stato::Danneggiato) {
        // As damage met by an operation: every write refused from now on, said once.
        if (!m_danneggiato) {
            m_danneggiato = true;
            if (m_avvisoDanno)
                m_avvisoDanno();
        }
        return;
    }
    // What the opening left for after the check: old summaries get their first revision.
    if (risultato.revisioniDaFare)
        const_cast<Archivio*>(this)->preparaRevisioni();
}

Esito<void> Archivio::creaMancanti(const QStringList& mancanti) {
    if (mancanti.isEmpty())
        return {};
    return inTransazione([&]() -> Esito<void> {
        for (const Tabella& t : tabelle()) {
            if (!mancanti.contains(QLatin1String(t.nome)))
                continue;
            if (auto e = esegui(creaTabella(*m_motore, t)); !e)
                return e;
        }
        return {};
    });
}

} // namespace offertix

#include "bench/registrogrande.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace offertix::banco {

namespace {

// Shop words, so descriptions look like an estimator's and are not all of one length.
const char* const Parole[] = {"coperchio", "scatola",     "ghiera",   "maniglia", "tappo",
                              "supporto",  "staffa",      "boccola",  "flangia",  "carter",
                              "pomello",   "guarnizione", "raccordo", "cassetta", "mascherina"};

double valore(Foglio foglio, const QString& colonna, int indice, int codice) {
    // Materiali's option columns hold small whole numbers; the rest are amounts.
    if (foglio == Foglio::Materiali && colonna.startsWith(QLatin1Char('p')))
        return double((codice + indice) % 3 + 1);
    return codice * 0.25 + indice * 1.5;
}

void fallisci(const QString& cosa, const QSqlError& e) {
    std::fprintf(stderr, "registro di prova: %s: %s\n", qPrintable(cosa), qPrintable(e.text()));
    std::exit(2);
}

void riempi(const QString& percorso, int modelli) {
    const QString nome = QStringLiteral("banco-riempimento");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(percorso);
        if (!db.open())
            fallisci(QStringLiteral("apertura"), db.lastError());
        QSqlQuery q(db);
        // A file that is thrown away when the build fails needs no journal on the way.
        q.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
        q.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        if (!db.transaction())
            fallisci(QStringLiteral("transazione"), db.lastError());

        QSqlQuery modello(db);
        modello.prepare(QStringLiteral("INSERT INTO Modello (codice, descr) VALUES (?, ?)"));
        struct Inserimento {
            Foglio foglio;
            QStringList colonne;
            QSqlQuery q;
        };
        std::vector<Inserimento> fogli;
        fogli.reserve(4);
        for (Foglio f : {Foglio::Costi, Foglio::Lavorazioni, Foglio::Materiali, Foglio::Totali}) {
            Inserimento& ins = fogli.emplace_back(Inserimento{f, Archivio::colonne(f), QSqlQuery(db)});
            const QStringList segnaposti(ins.colonne.size() + 1, QStringLiteral("?"));
            ins.q.prepare(QStringLiteral("INSERT INTO %1 (codice, %2) VALUES (%3)")
                              .arg(Archivio::nomeTabella(f), ins.colonne.join(QStringLiteral(", ")),
                                   segnaposti.join(QStringLiteral(", "))));
        }
        // A customer on every third model and a confirmed summary on every second, as in a
        // shop where most quotes are priced and some were printed.
        QSqlQuery offerta(db), conferma(db);
        offerta.prepare(QStringLiteral("INSERT INTO Offerta (codice, cliente, riferimento, data, validita) "
                                       "VALUES (?, ?, ?, '2026-01-15', 30)"));
        conferma.prepare(QStringLiteral("INSERT INTO Conferme (codice, data) VALUES (?, ?)"));
        for (int codice = 1; codice <= modelli; ++codice) {
            if (codice % 3 == 0) {
                offerta.bindValue(0, codice);
                offerta.bindValue(1, QStringLiteral("Cliente %1 S.r.l.").arg(codice % 997));
                offerta.bindValue(2, QStringLiteral("OF-%1").arg(codice));
                if (!offerta.exec())
                    fallisci(QStringLiteral("Offerta"), offerta.lastError());
            }
            if (codice % 2 == 0) {
                conferma.bindValue(0, codice);
                conferma.bindValue(1, QStringLiteral("2026-%1-%2T10:%3:00")
                                          .arg(codice % 12 + 1, 2, 10, QLatin1Char('0'))
                                          .arg(codice % 28 + 1, 2, 10, QLatin1Char('0'))
                                          .arg(codice % 60, 2, 10, QLatin1Char('0')));
                if (!conferma.exec())
                    fallisci(QStringLiteral("Conferme"), conferma.lastError());
            }
            modello.bindValue(0, codice);
            modello.bindValue(1, descrizione(codice));
            if (!modello.exec())
                fallisci(QStringLiteral("Modello"), modello.lastError());
            for (Inserimento& ins : fogli) {
                ins.q.bindValue(0, codice);
                for (int i = 0; i < ins.colonne.size(); ++i)
                    ins.q.bindValue(i + 1, valore(ins.foglio, ins.colonne[i], i, codice));
                if (!ins.q.exec())
                    fallisci(Archivio::nomeTabella(ins.foglio), ins.q.lastError());
            }
        }
        if (!db.commit())
            fallisci(QStringLiteral("commit"), db.lastError());
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}

} // namespace

QString descrizione(int codice) {
    const int quante = int(std::size(Parole));
    return QStringLiteral("%1 %2 serie %3")
        .arg(QLatin1String(Parole[codice % quante]), QLatin1String(Parole[(codice / quante) % quante]))
        .arg(codice);
}

Riga riga(Foglio foglio, int codice) {
    Riga r;
    const QStringList colonne = Archivio::colonne(foglio);
    for (int i = 0; i < colonne.size(); ++i)
        r.insert(colonne[i], valore(foglio, colonne[i], i, codice));
    return r;
}

QString cartellaDati() {
    const QByteArray env = qgetenv("OFFERTIX_BENCH_DATI");
    const QString cartella = env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/dati")
                                           : QString::fromLocal8Bit(env);
    QDir().mkpath(cartella);
    return cartella;
}

QString registro(int modelli, const QString& cartella) {
    // The name carries a version: a change in what the register holds builds it anew.
    const QString percorso = QStringLiteral("%1/registro-v4-%2.mdb").arg(cartella).arg(modelli);
    if (QFile::exists(percorso))
        return percorso;
    QElapsedTimer t;
    t.start();
    const QString provvisorio = percorso + QStringLiteral(".parziale");
    QFile::remove(provvisorio);
    {
        // The tables exactly as the program makes them.
        auto archivio = Archivio::apri(provvisorio);
        if (!archivio) {
            std::fprintf(stderr, "registro di prova: %s\n", qPrintable(archivio.errore()));
            std::exit(2);
        }
    }
    riempi(provvisorio, modelli);
    if (!QFile::rename(provvisorio, percorso)) {
        std::fprintf(stderr, "registro di prova: non posso rinominare %s\n", qPrintable(provvisorio));
        std::exit(2);
    }
    std::fprintf(stderr, "registro di %d modelli creato in %lld ms\n", modelli,
                 static_cast<long long>(t.elapsed()));
    return percorso;
}

QString copiaDiLavoro(int modelli, const QString& cartella) {
    const QString originale = registro(modelli, cartella);
    const QString copia = QStringLiteral("%1/lavoro-%2.mdb").arg(cartella).arg(modelli);
    QFile::remove(copia);
    QFile::remove(copia + QStringLiteral("-journal"));
    if (!QFile::copy(originale, copia)) {
        std::fprintf(stderr, "registro di prova: non posso copiare %s\n", qPrintable(originale));
        std::exit(2);
    }
    return copia;
}

void MessaggiMuti::avvisa(const QString&) {
    ++avvisi;
}

bool MessaggiMuti::chiedi(const QString&) {
    return false;
}

namespace {

class Pittura : public QObject {
public:
    bool dipinta = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            dipinta = true;
        return false;
    }
};

} // namespace

void mostraDipinta(QWidget& finestra) {
    Pittura pittura;
    finestra.installEventFilter(&pittura);
    finestra.show();
    QElapsedTimer t;
    t.start();
    while (!pittura.dipinta && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    finestra.removeEventFilter(&pittura);
    if (!pittura.dipinta) {
        std::fprintf(stderr, "la finestra non è stata dipinta entro 10 s\n");
        std::exit(2);
    }
}

qint64 piccoMemoriaKB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (const QByteArray& linea : f.readAll().split('\n')) {
        if (linea.startsWith("VmHWM:"))
            return linea.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace offertix::banco

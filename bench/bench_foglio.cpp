// What a user feels of a sheet's opening: from the main window's button ("Lavorazione") to the
// sheet's first paint with the model's row loaded, beside its physical floor in the same run: a
// bare Qt window of the same size holding the same number of labelled QLineEdits, opened by a
// bare button, its row read with one bare Qt SQL statement (prepared once, on a connection of
// its own to the same register) and its fields filled with the row's values. Pair by pair, in
// turn (which side goes first alternating), on the same random models: the median of the
// pairs' ratios with its spread.
//
//   bench_foglio [--coppie N]             the register in a file
//   bench_foglio --server [--coppie N]    on the server OFFERTIX_PROVA_PG names (bench/esegui.sh
//                                         runs it inside scripts/postgres-prova.sh)
//
// The register holds the largest of OFFERTIX_BENCH_MODELLI models (10,000 unless told), each
// with its four sheet rows. Prints a Markdown row; exits with 1 when the target is missed.

#include "app/frmmain.h"
#include "bench/coppie.h"
#include "bench/registrogrande.h"
#include "cad/automazionedifferita.h"
#include "core/statopreventivo.h"
#include "params/gestoreparametri.h"
#include "store/caricamento.h"
#include "sheets/frmlavorazioni.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

using namespace offertix;
using namespace offertix::banco;

namespace {

constexpr double RapportoMassimo = 1.3;
// Openings per side in each pair: one opening is a few milliseconds, the machine's load
// comes and goes over longer.
constexpr int Lotto = 8;

[[noreturn]] void fallisci(const char* cosa) {
    std::fprintf(stderr, "bench_foglio: %s\n", cosa);
    std::exit(1);
}

int modelli() {
    int n = 0;
    for (const QByteArray& t : qgetenv("OFFERTIX_BENCH_MODELLI").split(','))
        n = qMax(n, t.toInt());
    return n > 0 ? n : 10000;
}

// The first top-level window painted that was not there before (the windows already open
// repaint as the new one takes the focus).
class PrimaPittura : public QObject {
public:
    explicit PrimaPittura(QList<QWidget*> note) : m_note(std::move(note)) {}
    QPointer<QWidget> finestra;
    bool eventFilter(QObject* oggetto, QEvent* evento) override {
        if (evento->type() == QEvent::Paint && !finestra && oggetto->isWidgetType()) {
            auto* w = static_cast<QWidget*>(oggetto);
            if (w->isWindow() && !m_note.contains(w))
                finestra = w;
        }
        return false;
    }

private:
    QList<QWidget*> m_note;
};

// Clicks the button and processes events until a new window has been painted (the event
// processing that delivered its paint ends with its children painted and flushed); the time
// from the click to then, and the window.
std::pair<double, QWidget*> apriFino(QPushButton& pulsante) {
    PrimaPittura pittura(QApplication::topLevelWidgets());
    qApp->installEventFilter(&pittura);
    const auto inizio = std::chrono::steady_clock::now();
    pulsante.click();
    QElapsedTimer limite;
    limite.start();
    while (!pittura.finestra && limite.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
    qApp->removeEventFilter(&pittura);
    if (!pittura.finestra)
        fallisci("la finestra non è stata dipinta entro 10 s");
    return {t, pittura.finestra.data()};
}

void chiudi(QWidget* finestra) {
    finestra->close();
    finestra->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The bare side: a button in a window; its click builds the sheet's twin, reads the row with
// the statement prepared once and shows it.
class Nudo {
public:
    // connessione: the name of the bare connection, open, to the same register; removed with
    // the bare side.
    Nudo(const QString& connessione, QSize misura, int campi)
        : m_db(QSqlDatabase::database(connessione)), m_misura(misura), m_campi(campi) {
        m_riga = std::make_unique<QSqlQuery>(m_db);
        const QString colonne = Archivio::colonne(Foglio::Lavorazioni).join(QStringLiteral(", "));
        if (!m_riga->prepare(QStringLiteral("SELECT %1 FROM Lavorazioni WHERE codice = ?").arg(colonne)))
            fallisci("l'istruzione nuda");
        m_finestra.resize(300, 100);
        m_pulsante = new QPushButton(QStringLiteral("Lavorazione"), &m_finestra);
        QObject::connect(m_pulsante, &QPushButton::clicked, m_pulsante, [this] { apri(); });
    }
    ~Nudo() {
        m_riga.reset();
        const QString nome = m_db.connectionName();
        m_db.close();
        m_db = {};
        QSqlDatabase::removeDatabase(nome);
    }
    QWidget& finestra() { return m_finestra; }
    QPushButton& pulsante() { return *m_pulsante; }
    int codice = 0;
    int letti = 0; // fields filled from the last row read

private:
    void apri() {
        auto* foglio = new QWidget(nullptr, Qt::Tool);
        foglio->setAttribute(Qt::WA_DeleteOnClose);
        foglio->setFixedSize(m_misura);
        // Labels and fields in rows and columns over the window, placed by hand as the
        // sheet's are.
        QList<QLineEdit*> campi;
        const int colonne = 4, larghezza = m_misura.width() / colonne;
        const int righe = (m_campi + colonne - 1) / colonne;
        const int altezza = qMax(1, m_misura.height() / qMax(1, righe));
        for (int i = 0; i < m_campi; ++i) {
            const int x = (i % colonne) * larghezza, y = (i / colonne) * altezza;
            auto* etichetta = new QLabel(QStringLiteral("Campo %1").arg(i + 1), foglio);
            etichetta->setGeometry(x, y, larghezza / 2, altezza - 2);
            auto* campo = new QLineEdit(foglio);
            campo->setAlignment(Qt::AlignRight);
            campo->setGeometry(x + larghezza / 2, y, larghezza / 2 - 4, altezza - 2);
            campi << campo;
        }
        m_riga->addBindValue(codice);
        letti = 0;
        if (m_riga->exec() && m_riga->next()) {
            const QSqlRecord r = m_riga->record();
            const QLocale locale;
            for (int i = 0; i < campi.size() && i < r.count(); ++i) {
                const QVariant v = m_riga->value(i);
                if (!v.isNull()) {
                    campi[i]->setText(locale.toString(v.toDouble(), 'g', 15));
                    ++letti;
                }
            }
        }
        m_riga->finish();
        foglio->show();
    }

    QSqlDatabase m_db;
    std::unique_ptr<QSqlQuery> m_riga;
    QSize m_misura;
    int m_campi = 0;
    QWidget m_finestra;
    QPushButton* m_pulsante = nullptr;
};

// Opens the sheet from the main window over the register and its bare twin over the bare
// connection, pair by pair; prints the row, true when it misses the target.
bool misura(Archivio& archivio, const QString& connessione, const QString& motore, int n, int coppie) {
    StatoPreventivo stato;
    MessaggiMuti messaggi;
    // A reading is never asked for: the CAD module is never loaded.
    cad::AutomazioneDifferita cad(QStringLiteral("/nessuna/cartella/offertix-freecad.so"));
    GestoreParametri parametri(archivio, stato, messaggi);
    FinestreMain finestre;
    finestre.lavorazioni = [&](QWidget* principale) -> QWidget* {
        auto* finestra = new frmLavorazioni(archivio, stato, messaggi, cad, parametri, principale);
        finestra->carica();
        return finestra;
    };
    frmMain principale(archivio, stato, messaggi, std::move(finestre));
    mostraDipinta(principale);
    auto* lavorazione = principale.findChild<QPushButton*>(QStringLiteral("Command1"));
    if (!lavorazione)
        fallisci("il pulsante Command1");

    // The sheet as the user gets it: its size and fields give the bare twin.
    stato.CodiceModello = 1;
    stato.DescrModello = descrizione(1);
    QWidget* primo = apriFino(*lavorazione).second;
    const QSize misura = primo->size();
    const int campi = int(primo->findChildren<QLineEdit*>().size());
    chiudi(primo);
    if (campi == 0)
        fallisci("il foglio senza campi");

    Nudo nudo(connessione, misura, campi);
    mostraDipinta(nudo.finestra());

    std::mt19937 caso(20270104);
    std::uniform_int_distribution<int> dado(1, n);
    const auto lato = [&](bool programma, const std::vector<int>& codici) {
        double t = 0;
        for (int c : codici) {
            if (programma) {
                stato.CodiceModello = c;
                stato.DescrModello = descrizione(c);
                const auto [s, foglio] = apriFino(*lavorazione);
                t += s;
                // The row was loaded: some field holds a stored value.
                bool pieno = false;
                for (const QLineEdit* e : foglio->findChildren<QLineEdit*>())
                    pieno = pieno || (!e->text().isEmpty() && e->text() != QLatin1String("0"));
                if (!pieno)
                    fallisci("il foglio non ha caricato la riga del modello");
                chiudi(foglio);
            } else {
                nudo.codice = c;
                const auto [s, foglio] = apriFino(nudo.pulsante());
                t += s;
                if (nudo.letti == 0)
                    fallisci("la riga nuda non è stata letta");
                chiudi(foglio);
            }
        }
        return t / double(codici.size());
    };
    Serie tempo, rif, rapporto;
    // One pair not counted: both sides' caches, fonts and statements warm.
    for (int i = -1; i < coppie; ++i) {
        std::vector<int> codici(Lotto);
        for (int& c : codici)
            c = dado(caso);
        double p = 0, r = 0;
        if (i % 2) {
            r = lato(false, codici);
            p = lato(true, codici);
        } else {
            p = lato(true, codici);
            r = lato(false, codici);
        }
        if (i < 0)
            continue;
        tempo << p;
        rif << r;
        rapporto << p / r;
    }
    bool mancato = false;
    riga(QStringLiteral("Sheet opening (%1): main window's button to the sheet's first paint with its row, "
                        "median of %2 pairs of %3 openings")
             .arg(motore)
             .arg(coppie)
             .arg(Lotto),
         migliaia(n), durata(tempo.mediana()),
         QStringLiteral("bare Qt window, %1 labelled QLineEdits in %2×%3, one bare Qt SQL statement: %4")
             .arg(campi)
             .arg(misura.width())
             .arg(misura.height())
             .arg(durata(rif.mediana())),
         rapporto.rapporto(), QStringLiteral("≤ %1×").arg(RapportoMassimo, 0, 'f', 1),
         rapporto.mediana() <= RapportoMassimo, &mancato);
    return mancato;
}

QString stringaServer(const QString& schema) {
    return qEnvironmentVariable("OFFERTIX_PROVA_PG") + QStringLiteral(" options='-c search_path=%1'").arg(schema);
}

// A schema of its own on the server, filled through the store's bulk load.
void riempiServer(const QString& schema, int n) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("prepara"));
        db.setConnectOptions(qEnvironmentVariable("OFFERTIX_PROVA_PG"));
        if (!db.open())
            fallisci("il server non risponde");
        QSqlQuery q(db);
        q.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        if (!q.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema)))
            fallisci("lo schema non si può creare");
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("prepara"));
    if (auto a = Archivio::apriServer(stringaServer(schema), QStringLiteral("banco")); !a)
        fallisci(qPrintable(a.errore()));
    auto c = Caricamento::apriServer(stringaServer(schema));
    if (!c)
        fallisci(qPrintable(c.errore()));
    for (int codice = 1; codice <= n; ++codice) {
        if (auto e = (*c)->aggiungiModello({codice, descrizione(codice)}); !e)
            fallisci(qPrintable(e.errore()));
        for (Foglio f : {Foglio::Costi, Foglio::Lavorazioni, Foglio::Materiali, Foglio::Totali}) {
            const Riga r = riga(f, codice);
            std::vector<std::optional<double>> valori;
            for (const QString& colonna : Archivio::colonne(f))
                valori.push_back(r.value(colonna));
            if (auto e = (*c)->aggiungiRiga(f, codice, valori); !e)
                fallisci(qPrintable(e.errore()));
        }
    }
    if (auto e = (*c)->concludi(); !e)
        fallisci(qPrintable(e.errore()));
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform notes every raise() and size hint it cannot honour: thousands of
    // lines in a run. Only what is wrong is kept.
    qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext&, const QString& testo) {
        if (tipo == QtCriticalMsg || tipo == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(testo));
    });
    QApplication app(argc, argv);
    int coppie = 15;
    bool server = false;
    const QStringList argomenti = app.arguments();
    for (qsizetype i = 1; i < argomenti.size(); ++i) {
        if (argomenti[i] == QLatin1String("--server"))
            server = true;
        else if (argomenti[i] == QLatin1String("--coppie") && i + 1 < argomenti.size())
            coppie = qMax(1, argomenti[++i].toInt());
    }
    const int n = modelli();
    if (server) {
        if (qEnvironmentVariableIsEmpty("OFFERTIX_PROVA_PG"))
            fallisci("OFFERTIX_PROVA_PG non è impostata (bench/esegui.sh avvia un server di prova)");
        const QString schema = QStringLiteral("foglio_%1").arg(n);
        std::fprintf(stderr, "bench_foglio: riempio il registro sul server con %d modelli...\n", n);
        riempiServer(schema, n);
        auto aperto = Archivio::apriServer(stringaServer(schema), QStringLiteral("banco"));
        if (!aperto)
            fallisci(qPrintable(aperto.errore()));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("nudo"));
            db.setConnectOptions(stringaServer(schema));
            if (!db.open())
                fallisci("la connessione nuda al server");
        }
        return misura(**aperto, QStringLiteral("nudo"), QStringLiteral("server"), n, coppie) ? 1 : 0;
    }
    const QString percorso = copiaDiLavoro(n, cartellaDati());
    bool mancato = false;
    {
        auto aperto = Archivio::apri(percorso);
        if (!aperto)
            fallisci(qPrintable(aperto.errore()));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nudo"));
            db.setDatabaseName(percorso);
            if (!db.open())
                fallisci("la connessione nuda");
        }
        mancato = misura(**aperto, QStringLiteral("nudo"), QStringLiteral("file"), n, coppie);
    }
    QFile::remove(percorso);
    return mancato ? 1 : 0;
}

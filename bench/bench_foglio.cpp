// What a user feels of a sheet's opening: from the main window's button ("Lavorazione") to the
// sheet's first paint with the model's row loaded, beside its physical floor in the same run: a
// bare Qt window holding the sheet's own controls (read once from a real sheet: the same
// classes, in the same tree, at the same places, with the same texts), built with plain Qt
// constructors when a bare button is clicked, its row read with one bare Qt SQL statement
// (prepared once, on a connection of its own to the same register) and its fields filled with
// the row's values. Pair by pair, in turn (which side goes first alternating), on the same
// random models: the median of the pairs' ratios with its spread.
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
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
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

// The sheet's controls as plain data, read once from a real sheet: for each widget its class,
// its parent, geometry, text and the few properties that change how it is drawn. The bare side
// rebuilds this tree with plain Qt constructors, so that it holds the same widget classes in
// the same numbers at the same places: what a window of the sheet's controls costs Qt to build
// and paint is the floor the sheet cannot go under, and only what the program adds on top of
// it (its own construction, the row's reading through the store, the fields' formatting) is
// measured by the ratio.
struct Controllo {
    enum Tipo { Contenitore, Etichetta, Campo, Pulsante, Cornice, Linea, Schede, Pagina };
    Tipo tipo = Contenitore;
    int genitore = -1; // index of the parent in the list; -1: the window
    QString nome, testo;
    QRect geometria;
    std::optional<QFont> carattere;
    std::optional<QPalette> tavolozza;
    Qt::Alignment allineamento;
    bool aCapo = false, nascosto = false, disabilitato = false, solaLettura = false, autoDefault = false;
    QFrame::Shape forma = QFrame::NoFrame;
    QFrame::Shadow ombra = QFrame::Plain;
};

struct Modello {
    QSize misura;
    Qt::WindowFlags bandiere;
    QString titolo;
    std::optional<QFont> carattere;
    std::vector<Controllo> controlli;
};

void leggiComuni(const QWidget* w, Controllo& c) {
    c.nome = w->objectName();
    c.geometria = w->geometry();
    if (w->testAttribute(Qt::WA_SetFont))
        c.carattere = w->font();
    if (w->testAttribute(Qt::WA_SetPalette))
        c.tavolozza = w->palette();
    c.nascosto = w->isHidden();
    c.disabilitato = !w->isEnabled();
}

void visita(const QWidget* genitore, int indice, std::vector<Controllo>& controlli) {
    for (QObject* o : genitore->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        Controllo c;
        c.genitore = indice;
        leggiComuni(w, c);
        bool dentro = false;
        if (auto* t = qobject_cast<QTabWidget*>(w)) {
            c.tipo = Controllo::Schede;
            controlli.push_back(c);
            const int schede = int(controlli.size()) - 1;
            // The pages, not the tab widget's own bar and stack, which Qt builds itself.
            for (int i = 0; i < t->count(); ++i) {
                Controllo p;
                p.tipo = Controllo::Pagina;
                p.genitore = schede;
                leggiComuni(t->widget(i), p);
                p.nascosto = false; // the stack shows the current page
                p.testo = t->tabText(i);
                controlli.push_back(p);
                visita(t->widget(i), int(controlli.size()) - 1, controlli);
            }
            continue;
        }
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            c.tipo = Controllo::Pulsante;
            c.testo = b->text();
            c.autoDefault = b->autoDefault();
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            c.tipo = Controllo::Campo;
            c.allineamento = e->alignment();
            c.solaLettura = e->isReadOnly();
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            c.tipo = Controllo::Etichetta;
            c.testo = l->text();
            c.allineamento = l->alignment();
            c.aCapo = l->wordWrap();
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            c.tipo = Controllo::Cornice;
            c.testo = g->title();
            dentro = true;
        } else if (auto* f = qobject_cast<QFrame*>(w)) {
            c.tipo = Controllo::Linea;
            c.forma = f->frameShape();
            c.ombra = f->frameShadow();
            dentro = true;
        } else {
            if (qstrcmp(w->metaObject()->className(), "QWidget") != 0)
                fallisci(qPrintable(QStringLiteral("il foglio ha un controllo che il gemello non sa fare: %1")
                                        .arg(QLatin1String(w->metaObject()->className()))));
            dentro = true;
        }
        controlli.push_back(c);
        if (dentro)
            visita(w, int(controlli.size()) - 1, controlli);
    }
}

Modello leggiModello(const QWidget* foglio) {
    Modello m;
    m.misura = foglio->size();
    m.bandiere = foglio->windowFlags();
    m.titolo = foglio->windowTitle();
    if (foglio->testAttribute(Qt::WA_SetFont))
        m.carattere = foglio->font();
    visita(foglio, -1, m.controlli);
    return m;
}

// How many widgets of each class a window holds (Qt's own inner widgets included).
QMap<QString, int> classi(const QWidget* finestra) {
    QMap<QString, int> n;
    for (const QWidget* w : finestra->findChildren<QWidget*>())
        ++n[QLatin1String(w->metaObject()->className())];
    return n;
}

// The bare side: a button in a window; its click builds the sheet's twin from the model with
// plain Qt widgets, reads the row with the statement prepared once and shows it.
class Nudo {
public:
    // connessione: the name of the bare connection, open, to the same register; removed with
    // the bare side.
    Nudo(const QString& connessione, Modello modello)
        : m_db(QSqlDatabase::database(connessione)), m_modello(std::move(modello)) {
        m_riga = std::make_unique<QSqlQuery>(m_db);
        const QStringList colonne = Archivio::colonne(Foglio::Lavorazioni);
        if (!m_riga->prepare(
                QStringLiteral("SELECT %1 FROM Lavorazioni WHERE codice = ?").arg(colonne.join(QStringLiteral(", ")))))
            fallisci("l'istruzione nuda");
        // Which field shows which column, found once: the field named after the column.
        QStringList campi;
        for (const Controllo& c : m_modello.controlli)
            if (c.tipo == Controllo::Campo)
                campi << c.nome;
        for (const QString& colonna : colonne)
            m_campoDiColonna.push_back(int(campi.indexOf(QStringLiteral("txt") + colonna.mid(1))));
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
    int colonneMostrate() const {
        return int(std::count_if(m_campoDiColonna.begin(), m_campoDiColonna.end(), [](int i) { return i >= 0; }));
    }
    int codice = 0;
    int letti = 0; // fields filled from the last row read

    // The twin, built as the click builds it.
    QWidget* costruisci() {
        auto* foglio = new QWidget(nullptr, m_modello.bandiere);
        foglio->setAttribute(Qt::WA_DeleteOnClose);
        foglio->setWindowTitle(m_modello.titolo);
        if (m_modello.carattere)
            foglio->setFont(*m_modello.carattere);
        foglio->setFixedSize(m_modello.misura);
        std::vector<QWidget*> fatti;
        fatti.reserve(m_modello.controlli.size());
        m_campi.clear();
        for (const Controllo& c : m_modello.controlli) {
            QWidget* genitore = c.genitore < 0 ? foglio : fatti[size_t(c.genitore)];
            QWidget* w = nullptr;
            switch (c.tipo) {
            case Controllo::Contenitore:
                w = new QWidget(genitore);
                break;
            case Controllo::Etichetta: {
                auto* l = new QLabel(c.testo, genitore);
                l->setAlignment(c.allineamento);
                l->setWordWrap(c.aCapo);
                w = l;
                break;
            }
            case Controllo::Campo: {
                auto* e = new QLineEdit(genitore);
                e->setAlignment(c.allineamento);
                e->setReadOnly(c.solaLettura);
                m_campi << e;
                w = e;
                break;
            }
            case Controllo::Pulsante: {
                auto* b = new QPushButton(c.testo, genitore);
                b->setAutoDefault(c.autoDefault);
                w = b;
                break;
            }
            case Controllo::Cornice:
                w = new QGroupBox(c.testo, genitore);
                break;
            case Controllo::Linea: {
                auto* f = new QFrame(genitore);
                f->setFrameShape(c.forma);
                f->setFrameShadow(c.ombra);
                w = f;
                break;
            }
            case Controllo::Schede:
                w = new QTabWidget(genitore);
                break;
            case Controllo::Pagina:
                w = new QWidget;
                static_cast<QTabWidget*>(genitore)->addTab(w, c.testo);
                break;
            }
            w->setObjectName(c.nome);
            if (c.tipo != Controllo::Pagina)
                w->setGeometry(c.geometria);
            if (c.carattere)
                w->setFont(*c.carattere);
            if (c.tavolozza)
                w->setPalette(*c.tavolozza);
            if (c.disabilitato)
                w->setEnabled(false);
            if (c.nascosto && c.tipo != Controllo::Pagina)
                w->hide();
            fatti.push_back(w);
        }
        return foglio;
    }

private:
    void apri() {
        QWidget* foglio = costruisci();
        m_riga->addBindValue(codice);
        letti = 0;
        if (m_riga->exec() && m_riga->next()) {
            const QLocale locale;
            for (size_t i = 0; i < m_campoDiColonna.size(); ++i) {
                const int campo = m_campoDiColonna[i];
                const QVariant v = m_riga->value(int(i));
                if (campo >= 0 && !v.isNull()) {
                    m_campi[campo]->setText(locale.toString(v.toDouble(), 'g', 15));
                    ++letti;
                }
            }
        }
        m_riga->finish();
        foglio->show();
    }

    QSqlDatabase m_db;
    std::unique_ptr<QSqlQuery> m_riga;
    Modello m_modello;
    std::vector<int> m_campoDiColonna; // for each column, its field among m_campi; -1: none
    QList<QLineEdit*> m_campi;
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
    Modello modello = leggiModello(primo);
    const QSize misura = modello.misura;
    const QMap<QString, int> classiFoglio = classi(primo);
    const int campi = classiFoglio.value(QStringLiteral("QLineEdit"));
    const int controlli = int(primo->findChildren<QWidget*>().size());
    chiudi(primo);
    if (campi == 0)
        fallisci("il foglio senza campi");

    Nudo nudo(connessione, std::move(modello));
    {
        // The twin holds what the sheet holds, class by class, and shows every column.
        QWidget* gemello = nudo.costruisci();
        const bool uguale = classi(gemello) == classiFoglio;
        delete gemello;
        if (!uguale)
            fallisci("il gemello nudo non ha i controlli del foglio");
        if (nudo.colonneMostrate() != Archivio::colonne(Foglio::Lavorazioni).size())
            fallisci("il gemello nudo non mostra ogni colonna della riga");
    }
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
         QStringLiteral("bare Qt window of the sheet's %1 controls (%2 fields) in %3×%4, one bare Qt SQL "
                        "statement: %5")
             .arg(controlli)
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

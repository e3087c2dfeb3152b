// scrittore: a program that stores models, sheet rows and the parameter row through Archivio,
// for the reliability tests that kill it or run two of it on one file.
//
//   scrittore interrotto FILE GEN   writes generation after generation from GEN on, for ever,
//                                   until it is killed
//   scrittore concorrente FILE ID N waits for a line on stdin, then makes N rounds of four
//                                   writes each
//
// Every value a write stores is the same number (the generation, or ID * 1,000,000 + round),
// so a row that mixes two writes shows at once. Before each write it prints "W <op>", after its
// commit "C <op>", straight to the file descriptor with no buffer, so a test that kills it knows
// which write was in flight, and when it committed. A write that fails prints "E <op>: <reason>".
// FILE may be a libpq connection string ("host=... dbname=..."): the register on that server.

#include "store/archivio.h"

#include <QCoreApplication>
#include <QString>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>
#include <unistd.h>

using namespace offertix;

namespace {

void scrivi(const std::string& riga) {
    const std::string testo = riga + '\n';
    const char* p = testo.data();
    size_t resto = testo.size();
    while (resto > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, resto);
        if (n <= 0)
            return;
        p += n;
        resto -= size_t(n);
    }
}

// Locale-free: once QCoreApplication exists the C library follows the user's locale.
std::string numero(qint64 n) {
    char buffer[24];
    const auto fine = std::to_chars(buffer, buffer + sizeof buffer, n);
    return std::string(buffer, fine.ptr);
}

bool leggiNumero(const char* testo, qint64& n) {
    const char* fine = testo + qstrlen(testo);
    const auto letto = std::from_chars(testo, fine, n);
    return letto.ec == std::errc() && letto.ptr == fine;
}

Riga rigaUniforme(Foglio foglio, double valore) {
    Riga riga;
    for (const QString& c : Archivio::colonne(foglio))
        riga.insert(c, valore);
    return riga;
}

RigaParametri parametriUniformi(qint32 codice, double valore) {
    RigaParametri riga;
    riga.codice = codice;
    for (auto& p : riga.p)
        p = valore;
    return riga;
}

constexpr Foglio Fogli[] = {Foglio::Costi, Foglio::Lavorazioni, Foglio::Materiali, Foglio::Totali};

// The machine's monotonic clock, the same for every process: orders the commits of two programs.
std::string istante() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return numero(qint64(t.tv_sec) * 1000000000 + t.tv_nsec);
}

// Runs one write between its two marks; false after printing why it failed. The commit mark
// ends with "@" and the moment of the commit.
template <class Scrittura> bool esegui(const std::string& op, Scrittura scrittura) {
    scrivi("W " + op);
    const QString errore = scrittura();
    if (!errore.isEmpty()) {
        scrivi("E " + op + ": " + errore.toStdString());
        return false;
    }
    scrivi("C " + op + " @" + istante());
    return true;
}

template <class T> QString motivo(const Esito<T>& esito) {
    return esito ? QString() : (esito.errore().isEmpty() ? QStringLiteral("errore") : esito.errore());
}

// The models 1 to 8 are renamed and their Lavorazioni rows rewritten over and over; every later
// model, added with its four rows, is deleted with them four generations later.
constexpr qint32 Ruotati = 8;

int interrotto(Archivio& a, qint64 inizio) {
    for (qint64 g = inizio;; ++g) {
        const qint32 codice = qint32(g);
        const double valore = double(g);
        const std::string gen = numero(g);
        // A model and its four sheet rows in one transaction: all five or none.
        if (!esegui("G " + gen, [&] {
                return motivo(a.inUnaTransazione([&]() -> Esito<void> {
                    if (const auto e = a.salvaModello({codice, QString::fromStdString(gen)}); !e)
                        return Errore{e.errore()};
                    for (Foglio f : Fogli)
                        if (const auto e = a.salvaRiga(f, codice, rigaUniforme(f, valore)); !e)
                            return e;
                    return {};
                }));
            }))
            return 2;
        const qint32 ruotato = qint32(1 + g % Ruotati);
        const std::string r = numero(ruotato);
        if (!esegui("L " + gen + " " + r, [&] {
                return motivo(
                    a.salvaRiga(Foglio::Lavorazioni, ruotato, rigaUniforme(Foglio::Lavorazioni, valore)));
            }))
            return 2;
        // The summary confirmed again: Totali with the model's next revision, in one transaction.
        if (!esegui("T " + gen + " " + r, [&] {
                return motivo(a.salvaRiga(Foglio::Totali, ruotato, rigaUniforme(Foglio::Totali, valore)));
            }))
            return 2;
        if (!esegui("N " + gen + " " + r, [&] {
                return motivo(a.salvaModello({ruotato, QString::fromStdString(gen)}));
            }))
            return 2;
        if (!esegui("P " + gen, [&] { return motivo(a.salvaParametri(parametriUniformi(codice, valore))); }))
            return 2;
        const qint64 vecchio = g - 4;
        if (vecchio > Ruotati) {
            if (!esegui("D " + gen + " " + numero(vecchio),
                        [&] { return motivo(a.eliminaModello(qint32(vecchio))); }))
                return 2;
        }
    }
}

int concorrente(Archivio& a, qint64 id, qint64 giri) {
    scrivi("pronto");
    char via[16];
    if (!std::fgets(via, sizeof via, stdin))
        return 3;
    constexpr qint32 Condivisi = 50;
    std::srand(unsigned(id));
    int errori = 0;
    qint64 scritture = 0;
    for (qint64 i = 0; i < giri; ++i) {
        const double valore = double(id * 1000000 + i);
        const std::string v = numero(id * 1000000 + i);
        const qint32 proprio = qint32(id * 100000 + i);
        const qint32 condiviso = qint32(1 + i % Condivisi);
        // Each shared code gets a row in all four sheets over the rounds.
        const Foglio foglio = Fogli[(i / Condivisi) % 4];
        const std::string c = numero(condiviso);
        // Between two writes a program does other work (an estimator types, clicks): a pause of
        // one to three milliseconds after each. Without it the one that holds the file takes
        // it again at once and the other waits until the first has finished.
        const auto pausa = [] { ::usleep(1000 + unsigned(std::rand() % 2000)); };
        const bool riusciti[] = {
            esegui("M " + numero(proprio) + " " + v,
                   [&] {
                       return motivo(a.salvaModello({proprio, QString::fromStdString(v)}));
                   }) &&
                (pausa(), true),
            esegui("R " + numero(int((i / Condivisi) % 4)) + " " + c + " " + v,
                   [&] { return motivo(a.salvaRiga(foglio, condiviso, rigaUniforme(foglio, valore))); }) &&
                (pausa(), true),
            esegui("N " + c + " " + v,
                   [&] {
                       return motivo(a.salvaModello({condiviso, QString::fromStdString(v)}));
                   }) &&
                (pausa(), true),
            esegui("P " + v,
                   [&] { return motivo(a.salvaParametri(parametriUniformi(qint32(id), valore))); }) &&
                (pausa(), true),
        };
        for (bool riuscito : riusciti) {
            ++scritture;
            if (!riuscito)
                ++errori;
        }
    }
    scrivi("fine " + numero(scritture) + " " + numero(errori));
    return errori == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList argomenti = QCoreApplication::arguments();
    qint64 primo = 0, secondo = 0;
    const bool interrompibile =
        argc == 4 && argomenti.at(1) == QLatin1String("interrotto") && leggiNumero(argv[3], primo);
    const bool concorrenza = argc == 5 && argomenti.at(1) == QLatin1String("concorrente") &&
                             leggiNumero(argv[3], primo) && leggiNumero(argv[4], secondo);
    if (!interrompibile && !concorrenza) {
        std::fputs("uso: scrittore interrotto FILE GEN | concorrente FILE ID N\n", stderr);
        return 64;
    }
    // The program's own wait for a file another program holds. A libpq connection string in
    // place of FILE names a register on a PostgreSQL server.
    const QString registro = argomenti.at(2);
    auto aperto = registro.contains(QLatin1String("dbname="))
                      ? Archivio::apriServer(registro, QStringLiteral("prova@server"))
                      : Archivio::apri(registro);
    if (!aperto) {
        scrivi("E apri: " + aperto.errore().toStdString());
        return 2;
    }
    std::unique_ptr<Archivio> archivio = std::move(aperto).valore();
    scrivi("aperto");
    return interrompibile ? interrotto(*archivio, primo) : concorrente(*archivio, primo, secondo);
}

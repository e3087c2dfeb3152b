// utente: one estimator at the program, for the reliability tests that put two of them on one
// file. It builds the program's real windows on the file (fake message boxes, which answer from
// a queue) and does what each line on stdin says, then prints what the boxes said and "fine".
//
//   P ... | F ...        the main window (P) or the sheet (F) the rest of the line is for
//   apri FINESTRA        builds and loads a window (frmMain, frmCosti, ...)
//   corrente CODICE      the current model, as choosing it in the main window's list makes it
//   scrivi CAMPO TESTO   sets a field's text (a combo box's text part)
//   premi PULSANTE       clicks a button; conferma clicks the window's store button
//   rispondi si|no       the answer to the next question
//   testo CAMPO          prints "T <text>"; visibile prints "V 1" or "V 0"
//   nuovi N PREFISSO     N times "&Nuovo", a description, "&Salva", and "&Salva" again for as
//                        long as the code turns out taken; prints "N <added> <taken>"
//
// Every box prints as "M <text>", line breaks as "\n". Started as "utente --server STRINGA" it
// works on the register of a PostgreSQL server instead.

#include "tests/support/banco.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

using namespace offertix;

namespace {

void scrivi(const QString& riga) {
    std::cout << riga.toStdString() << '\n';
}

std::optional<Finestra> finestra(const QString& nome) {
    for (Finestra f : {Finestra::Main, Finestra::Lavorazioni, Finestra::Materiali, Finestra::Costi,
                       Finestra::Parametri, Finestra::Calcolo})
        if (offertix::nome(f) == nome)
            return f;
    return std::nullopt;
}

void riporta(Banco& banco) {
    for (QString t : banco.messaggi.prendi())
        scrivi(QStringLiteral("M ") + t.replace(QLatin1Char('\n'), QLatin1String("\\n")));
}

void esegui(Banco& banco, const QStringList& parole, const QString& resto) {
    const QString comando = parole.value(0);
    if (comando == QLatin1String("apri")) {
        if (const auto f = finestra(parole.value(1)))
            banco.apri(*f);
    } else if (comando == QLatin1String("corrente")) {
        banco.stato.CodiceModello = parole.value(1).toInt();
        banco.stato.DescrModello = QStringLiteral("modello %1").arg(parole.value(1));
        banco.stato.TotaliValidi = false;
    } else if (comando == QLatin1String("scrivi")) {
        banco.scrivi({{parole.value(1), resto}});
    } else if (comando == QLatin1String("premi")) {
        banco.premi(parole.value(1));
    } else if (comando == QLatin1String("conferma")) {
        banco.conferma();
    } else if (comando == QLatin1String("rispondi")) {
        banco.messaggi.rispondi(parole.value(1) == QLatin1String("si"));
    } else if (comando == QLatin1String("testo")) {
        const QLineEdit* c = banco.campo(parole.value(1));
        scrivi(QStringLiteral("T ") + (c ? c->text() : QString()));
    } else if (comando == QLatin1String("visibile")) {
        scrivi(QStringLiteral("V %1").arg(banco.finestra() && banco.finestra()->isVisible() ? 1 : 0));
    } else if (comando == QLatin1String("nuovi")) {
        const int quanti = parole.value(1).toInt();
        int aggiunti = 0, presi = 0;
        for (int i = 0; i < quanti; ++i) {
            banco.premi(QStringLiteral("cmdNuovo"));
            banco.scrivi({{QStringLiteral("cboDescr"), QStringLiteral("%1 %2").arg(parole.value(2)).arg(i)}});
            // The estimator types the description meanwhile: the other program may press
            // "&Nuovo" and "&Salva" in between.
            ::usleep(1000 + unsigned(std::rand() % 2000));
            for (int tentativo = 0; tentativo < 1000; ++tentativo) {
                banco.premi(QStringLiteral("cmdSalva"));
                const QStringList testi = banco.messaggi.prendi();
                if (testi == QStringList{QStringLiteral("Nuovo modello aggiunto !")}) {
                    ++aggiunti;
                    break;
                }
                if (testi.size() == 1 &&
                    testi[0].contains(QLatin1String("appena usato da un altro utente"))) {
                    ++presi;
                    continue;
                }
                for (const QString& t : testi)
                    scrivi(QStringLiteral("M ") + t);
                break;
            }
        }
        scrivi(QStringLiteral("N %1 %2").arg(aggiunti).arg(presi));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // "--server STRINGA": the register on the PostgreSQL server the libpq string names.
    const bool server = argc == 3 && qstrcmp(argv[1], "--server") == 0;
    if (argc != 2 && !server) {
        std::cerr << "uso: utente FILE | utente --server STRINGA\n";
        return 64;
    }
    auto aperto = server
                      ? Archivio::apriServer(QString::fromLocal8Bit(argv[2]), QStringLiteral("prova@server"))
                      : Archivio::apri(QString::fromLocal8Bit(argv[1]));
    if (!aperto) {
        scrivi(QStringLiteral("E ") + aperto.errore());
        return 2;
    }
    std::unique_ptr<Archivio> archivio = std::move(aperto).valore();
    Banco principale(*archivio);
    Banco foglio(*archivio);
    scrivi(QStringLiteral("pronto"));
    std::cout.flush();
    std::string linea;
    while (std::getline(std::cin, linea)) {
        const QString riga = QString::fromStdString(linea);
        QStringList parole = riga.split(QLatin1Char(' '));
        const QString dove = parole.takeFirst();
        if (dove == QLatin1String("esci"))
            break;
        // The text of scrivi is everything after the field's name, blanks included.
        const QString resto = riga.section(QLatin1Char(' '), 3);
        Banco& banco = dove == QLatin1String("P") ? principale : foglio;
        esegui(banco, parole, resto);
        QCoreApplication::processEvents();
        riporta(banco);
        scrivi(QStringLiteral("fine"));
        std::cout.flush();
    }
    return 0;
}

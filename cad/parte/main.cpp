// offertix-parte: reads one part file and writes what the measurement chain needs on its
// standard output, in a plain line form that AutomazioneFile reads back:
//   offertix-parte 2
//   unita <the file's unit>
//   solidi <k>
// then for each of the k solids, in the file's order:
//   solido <volume mm3> <area mm2> <xmin> <ymin> <zmin> <xmax> <ymax> <zmax> <n> <name>
//   <area of face 1 in mm2, or "-" when it could not be measured>
//   ... (n lines)
// and at the end
//   fine
// The name is the rest of the line, possibly empty. A file that cannot be read gives
// "errore <reason>" and exit code 2; a reading that ran out of memory (the program runs this
// under a memory limit) gives "memoria" and exit code 3. Numbers in the shortest form that
// reads back exactly, with a point, whatever the locale.
//
// The quick quote's request, offertix-parte --rapido X|Y|Z <plane in mm | auto> <solid> FILE
// (solid 1 for the first in the file's order, 0 for the largest by volume), splits that solid
// at the parting plane across the opening axis (see DivisioneParte) and answers
//   offertix-parte rapido 1
//   solidi <k>
//   solido <the one measured, 1-based> <1 when chosen as the largest of several, else 0> <name>
//   piano <X|Y|Z> <height mm> <auto | dato>
//   matrice <height mm> <volume mm3> <own area mm2> <footprint mm> <footprint mm>
//   punzone <the same for the -axis side>
//   fine
// with the same "errore <reason>" (exit code 2) and "memoria" (exit code 3) answers after
// its own first line.

#include "cad/parte/divisioneparte.h"
#include "cad/parte/lettoreparte.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <new>
#include <string>
#include <unistd.h>

namespace {

std::FILE* risposta = nullptr;
const char* testataMemoria = "offertix-parte 2\nmemoria\n";

void scrivi(std::string& uscita, double x) {
    char testo[64];
    const auto [fine, ec] = std::to_chars(testo, testo + sizeof testo, x);
    uscita.append(testo, ec == std::errc() ? fine : testo);
}

// Out of memory where nobody catches it (a container growing inside Open CASCADE): the answer
// needs no allocation, and the process ends at once.
[[noreturn]] void senzaMemoria() {
    if (risposta) {
        (void)!::write(::fileno(risposta), testataMemoria, std::strlen(testataMemoria));
    }
    std::_Exit(3);
}

} // namespace

namespace {

const char Uso[] = "uso: offertix-parte FILE\n"
                   "     offertix-parte --rapido X|Y|Z PIANO|auto SOLIDO FILE\n"
                   "     offertix-parte --version | --help\n"
                   "\n"
                   "Legge il primo solido di un file STEP (.step, .stp), IGES (.igs, .iges) o BREP\n"
                   "(.brep) e ne scrive il volume e l'area di ogni faccia, per Offertix. Con --rapido\n"
                   "divide il solido (0: il più grande) al piano di divisione lungo l'asse di\n"
                   "apertura (PIANO in mm, o auto: alla sezione più grande) e misura i due lati.\n";

const char TestataRapida[] = "offertix-parte rapido 1\n";

// Where the standard output goes once Open CASCADE's own notes are sent to the error stream.
bool separaRisposta() {
    const int fd = ::dup(STDOUT_FILENO);
    risposta = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    return risposta && ::dup2(STDERR_FILENO, STDOUT_FILENO) >= 0;
}

[[noreturn]] void rispondi(const std::string& uscita, int codice) {
    std::fwrite(uscita.data(), 1, uscita.size(), risposta);
    // Out at once: tearing down the shapes of a large part takes seconds and frees nothing
    // the system would not free.
    std::_Exit(std::fflush(risposta) == 0 ? codice : 1);
}

void scriviLato(std::string& uscita, const char* nome, const offertix::cad::LatoDiviso& lato) {
    uscita += nome;
    for (const double x : {lato.altezzaMm, lato.volumeMm3, lato.areaMm2, lato.ingombroMm[0], lato.ingombroMm[1]}) {
        uscita += ' ';
        scrivi(uscita, x);
    }
    uscita += '\n';
}

int rapido(char** argv) {
    const std::string asse = argv[2], piano = argv[3], solido = argv[4];
    const auto a = std::string_view("XYZ").find(asse);
    std::optional<double> pianoMm;
    if (piano != "auto") {
        double x = 0;
        const auto [fine, ec] = std::from_chars(piano.data(), piano.data() + piano.size(), x);
        if (piano.empty() || ec != std::errc() || fine != piano.data() + piano.size() || !std::isfinite(x)) {
            std::fputs(Uso, stderr);
            return 1;
        }
        pianoMm = x;
    }
    int quale = -1;
    const auto [fine, ec] = std::from_chars(solido.data(), solido.data() + solido.size(), quale);
    if (asse.size() != 1 || a == std::string_view::npos || ec != std::errc() ||
        fine != solido.data() + solido.size() || quale < 0) {
        std::fputs(Uso, stderr);
        return 1;
    }
    if (!separaRisposta())
        return 1;
    testataMemoria = "offertix-parte rapido 1\nmemoria\n";
    std::set_new_handler(senzaMemoria);
    const auto esito = offertix::cad::dividiParte(argv[5], int(a), pianoMm, quale);
    if (esito.memoria)
        senzaMemoria();
    std::string uscita = TestataRapida;
    if (!esito.parte)
        rispondi(uscita + "errore " + esito.errore + "\n", 2);
    const auto& p = *esito.parte;
    uscita += "solidi " + std::to_string(p.solidi) + "\nsolido " + std::to_string(p.solido) +
              (p.ilPiuGrande ? " 1 " : " 0 ") + p.nome + "\npiano " + "XYZ"[p.asse] + ' ';
    scrivi(uscita, p.pianoMm);
    uscita += p.pianoAutomatico ? " auto\n" : " dato\n";
    scriviLato(uscita, "matrice", p.matrice);
    scriviLato(uscita, "punzone", p.punzone);
    rispondi(uscita + "fine\n", 0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--rapido") == 0)
        return rapido(argv);
    if (argc != 2) {
        std::fputs(Uso, stderr);
        return 1;
    }
    // A part file is named by the program with its whole path, so these are never a file.
    const std::string argomento = argv[1];
    if (argomento == "--help" || argomento == "-h") {
        std::fputs(Uso, stdout);
        return 0;
    }
    if (argomento == "--version") {
        std::fputs("offertix-parte " OFFERTIX_VERSIONE "\n", stdout);
        return 0;
    }
    // Open CASCADE writes notes of its own on the standard output: they go to the error
    // stream, and the standard output carries only the answer.
    const int fd = ::dup(STDOUT_FILENO);
    risposta = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!risposta || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;
    std::set_new_handler(senzaMemoria);
    const auto esito = offertix::cad::leggiParte(argv[1]);
    if (esito.memoria)
        senzaMemoria();
    std::string uscita = "offertix-parte 2\n";
    if (!esito.parte) {
        uscita += "errore " + esito.errore + "\n";
        std::fwrite(uscita.data(), 1, uscita.size(), risposta);
        std::fflush(risposta);
        std::_Exit(2);
    }
    const auto& p = *esito.parte;
    uscita += "unita " + p.unita + "\nsolidi " + std::to_string(p.solidi.size()) + "\n";
    for (const auto& s : p.solidi) {
        uscita += "solido ";
        scrivi(uscita, s.volumeMm3);
        uscita += ' ';
        scrivi(uscita, s.areaMm2);
        for (const double x : s.scatola) {
            uscita += ' ';
            scrivi(uscita, x);
        }
        uscita += ' ' + std::to_string(s.aree.size()) + ' ' + s.nome + '\n';
        for (const auto& a : s.aree) {
            if (a)
                scrivi(uscita, *a);
            else
                uscita += '-';
            uscita += '\n';
        }
    }
    uscita += "fine\n";
    std::fwrite(uscita.data(), 1, uscita.size(), risposta);
    // Out at once: tearing down the shapes of a large part takes seconds and frees nothing
    // the system would not free.
    std::_Exit(std::fflush(risposta) == 0 ? 0 : 1);
}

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

#include "cad/parte/lettoreparte.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <unistd.h>

namespace {

std::FILE* risposta = nullptr;

void scrivi(std::string& uscita, double x) {
    char testo[64];
    const auto [fine, ec] = std::to_chars(testo, testo + sizeof testo, x);
    uscita.append(testo, ec == std::errc() ? fine : testo);
}

// Out of memory where nobody catches it (a container growing inside Open CASCADE): the answer
// needs no allocation, and the process ends at once.
[[noreturn]] void senzaMemoria() {
    static const char testo[] = "offertix-parte 2\nmemoria\n";
    if (risposta) {
        (void)!::write(::fileno(risposta), testo, sizeof testo - 1);
    }
    std::_Exit(3);
}

} // namespace

namespace {

const char Uso[] = "uso: offertix-parte FILE\n"
                   "     offertix-parte --version | --help\n"
                   "\n"
                   "Legge il primo solido di un file STEP (.step, .stp), IGES (.igs, .iges) o BREP\n"
                   "(.brep) e ne scrive il volume e l'area di ogni faccia, per Offertix.\n";

} // namespace

int main(int argc, char** argv) {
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

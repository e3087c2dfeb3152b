// offertix-parte: reads one part file and writes what the measurement chain needs on its
// standard output, in a plain line form that AutomazioneFile reads back:
//   offertix-parte 1
//   unita <the file's unit>
//   volume <mm3>
//   facce <n>
//   <area of face 1 in mm2, or "-" when it could not be measured>
//   ...
//   fine
// or "errore <reason>" and exit code 2. Numbers in the shortest form that reads back
// exactly, with a point, whatever the locale.

#include "cad/parte/lettoreparte.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void scrivi(std::string& uscita, double x) {
    char testo[64];
    const auto [fine, ec] = std::to_chars(testo, testo + sizeof testo, x);
    uscita.append(testo, ec == std::errc() ? fine : testo);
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
    std::FILE* risposta = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!risposta || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;
    const auto esito = offertix::cad::leggiParte(argv[1]);
    std::string uscita = "offertix-parte 1\n";
    if (!esito.parte) {
        uscita += "errore " + esito.errore + "\n";
        std::fwrite(uscita.data(), 1, uscita.size(), risposta);
        std::fflush(risposta);
        std::_Exit(2);
    }
    const auto& p = *esito.parte;
    uscita += "unita " + p.unita + "\nvolume ";
    scrivi(uscita, p.volumeMm3);
    uscita += "\nfacce " + std::to_string(p.aree.size()) + "\n";
    for (const auto& a : p.aree) {
        if (a)
            scrivi(uscita, *a);
        else
            uscita += '-';
        uscita += '\n';
    }
    uscita += "fine\n";
    std::fwrite(uscita.data(), 1, uscita.size(), risposta);
    // Out at once: tearing down the shapes of a large part takes seconds and frees nothing
    // the system would not free.
    std::_Exit(std::fflush(risposta) == 0 ? 0 : 1);
}

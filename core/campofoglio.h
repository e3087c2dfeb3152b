#pragma once
// The field table of a sheet: for every text field its objectName, the stored column it loads
// from and confirms to, the caption beside it, the frame and the tab page that hold it; for
// every group of options its column and its choices. Each sheet keeps one such table beside its
// calculation; the window takes its captions and its load and confirm from it, the calculation
// its field names, the export its column headers and a message its way of naming a field.
//
// Captions are kept as the window shows them, mnemonic "&" and blanks included: what is read
// out of a window (a message, a column header) goes through testoLetto(), the one place where
// the two differ.

#include "core/righe.h"

#include <QString>
#include <span>

namespace offertix {

// A tab page: its objectName and its tab's caption.
struct Pagina {
    const char* nome;
    const char* titolo;
};

// A frame: its objectName and its caption.
struct Cornice {
    const char* nome;
    const char* titolo;
};

// What fills a field: the estimator, a reading copied from elsewhere, or the calculation.
enum class RuoloCampo { Dato, Acquisito, Risultato };

struct CampoFoglio {
    const char* nome;       // objectName
    const char* colonna;    // the stored column
    const char* didascalia; // the caption beside it
    const Cornice* cornice; // the innermost frame that holds it; nullptr when none
    const Pagina* pagina;   // the tab page that holds it; nullptr on the window itself
    RuoloCampo ruolo = RuoloCampo::Dato;
};

// One option of a group and the value its column stores for it.
struct Opzione {
    const char* nome;
    const char* didascalia;
    int valore;
};

// A group of options stored as one column.
struct Scelta {
    const char* colonna;
    const Cornice* cornice;
    const Pagina* pagina;
    std::span<const Opzione> opzioni;
};

struct TabellaCampi {
    Foglio foglio;
    const char* titolo; // the window's title
    const char* nome;   // how a field on the window itself, outside any page, says where it is
    std::span<const CampoFoglio* const> campi;
    std::span<const Scelta* const> scelte = {};

    // The field with this objectName, or nullptr.
    const CampoFoglio* campo(const QString& nome) const;
};

namespace CampiFoglio {

// A caption as it reads: without its mnemonic marks ("&Lavorazioni matrice" reads "Lavorazioni
// matrice", "&&" reads "&") and without surrounding blanks.
QString testoLetto(const char* didascalia);

// A field as a message names it: its caption, then its frame and its page, as they read:
// «% Vol Fresato» ("Sgrossatura", "Lavorazioni matrice"). The bare name for a field the table
// does not hold.
QString nomeCampo(const TabellaCampi& tabella, const QString& nome);

} // namespace CampiFoglio
} // namespace offertix

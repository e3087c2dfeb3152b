#pragma once
// The refresh of the quote summary as a plain function over the summary's field texts, so the
// arithmetic is tested without a window. The eight cost items come from StatoPreventivo; each
// total adds the amounts as they are shown, not the unrounded members.

#include "core/calcolo.h"
#include "core/campofoglio.h"
#include "core/statopreventivo.h"

#include <QString>
#include <array>
#include <optional>

namespace offertix::Riepilogo {

// The summary's field table, which the window (its captions, its messages, its load and confirm),
// the export and the revisions read: row N, top to bottom, holds field txtN of column vN.
// clang-format off
inline constexpr CampoFoglio CampiRiepilogo[] = {
    {"txt1", "v1", "Costo lavorazione stampo", nullptr, nullptr, RuoloCampo::Acquisito},
    {"txt2", "v2", "Costo progettazione stampo", nullptr, nullptr, RuoloCampo::Acquisito},
    {"txt3", "v3", "Costo materiali stampo", nullptr, nullptr, RuoloCampo::Acquisito},
    {"txt4", "v4", "Costo portastampo", nullptr, nullptr, RuoloCampo::Acquisito},
    {"txt5", "v5", "Costo normalizzati", nullptr, nullptr, RuoloCampo::Acquisito},
    {"txt6", "v6", "Costo tipo iniezione", nullptr, nullptr, RuoloCampo::Acquisito},
    {"txt7", "v7", "Costo carrelli", nullptr, nullptr, RuoloCampo::Acquisito},
    {"txt8", "v8", "Costo trattamenti termici", nullptr, nullptr, RuoloCampo::Acquisito},
    {"txt9", "v9", "Costo totale stampo", nullptr, nullptr, RuoloCampo::Risultato},
    {"txt10", "v10", "Costo aggiuntivi", nullptr, nullptr, RuoloCampo::Acquisito},
    {"txt11", "v11", "Costo totale compreso aggiuntivi", nullptr, nullptr, RuoloCampo::Risultato}};
// clang-format on
inline constexpr auto TuttiICampi = [] {
    std::array<const CampoFoglio*, std::size(CampiRiepilogo)> tutti{};
    for (size_t i = 0; i < tutti.size(); ++i)
        tutti[i] = &CampiRiepilogo[i];
    return tutti;
}();
inline constexpr TabellaCampi Tabella{Foglio::Totali, "Calcolo dei costi", "Calcolo dei costi", TuttiICampi};

// Writes txt1 to txt8 from the eight cost members, txt9 as their sum read back from the texts,
// txt10 from CostoAggiuntivi and txt11 as txt9 plus txt10. Stops at the first amount that has no
// text (a sum too large for a double); the amounts before it keep their new texts.
std::optional<Guasto> aggiorna(const StatoPreventivo& stato, Testi& testi);
// The same refresh, recording every step in the trace as it is computed (none when null).
std::optional<Guasto> aggiornaTracciato(const StatoPreventivo& stato, Testi& testi, Traccia* traccia);

} // namespace offertix::Riepilogo

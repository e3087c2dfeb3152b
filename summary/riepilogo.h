#pragma once
// The refresh of the quote summary as a plain function over the summary's field texts, so the
// arithmetic is tested without a window. The eight cost items come from StatoPreventivo; each
// total adds the amounts as they are shown, not the unrounded members.

#include "core/calcolo.h"
#include "core/statopreventivo.h"

#include <QString>
#include <optional>

namespace offertix::Riepilogo {

// Writes txt1 to txt8 from the eight cost members, txt9 as their sum read back from the texts,
// txt10 from CostoAggiuntivi and txt11 as txt9 plus txt10. Stops at the first amount that has no
// text (a sum too large for a double); the amounts before it keep their new texts.
std::optional<Guasto> aggiorna(const StatoPreventivo& stato, Testi& testi);
// The same refresh, recording every step in the trace as it is computed (none when null).
std::optional<Guasto> aggiornaTracciato(const StatoPreventivo& stato, Testi& testi, Traccia* traccia);

} // namespace offertix::Riepilogo

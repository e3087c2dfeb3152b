#pragma once
// The machining calculation of the die and the punch, as a plain function of the sheet's field
// texts and the parameter row, so that the arithmetic is checked with tables and no window.
//
// Promises: the steps run in a fixed order, one double operation at a time; every later step
// reads the texts that earlier steps wrote, so the totals are sums of the values as shown. The
// roughing removed volumes (txt6, txt22) are read, never recomputed. The first failure stops
// the calculation and comes back; the results written before it stay in the texts.

#include "core/calcolo.h"

#include <optional>

namespace offertix::Lavorazioni {

// Which parameter is the milling rate for a depth, given the band limits p1 and p2: up to p1
// (included) p4, up to p2 (included) p5, above p2 p6, whatever the third limit and whatever
// the order of the limits.
int bandaFresatura(double profondita, double p1, double p2);

// Writes txt7, txt10, txt13, txt14, txt16, txt17 and txt23, txt27, txt30, txt31, txt33, txt34,
// txt35 from the other fields. The texts are those of a zero-filled sheet: an empty text is a
// text that is not a number here.
std::optional<Guasto> calcola(Testi& testi, const std::optional<RigaParametri>& parametri);

} // namespace offertix::Lavorazioni

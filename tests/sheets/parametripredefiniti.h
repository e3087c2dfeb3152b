#pragma once
// What the machining tests start from: the parameter row with the parameter sheet's defaults,
// and the texts of a freshly zero-filled machining sheet.

#include "core/calcolo.h"
#include "core/parametri.h"
#include "store/archivio.h"

#include <QString>

namespace offertix {

inline RigaParametri parametriPredefiniti() {
    return Parametri::predefiniti();
}

inline Testi testiAZero() {
    Testi testi;
    for (int n = 1; n <= 35; ++n)
        testi.insert(QStringLiteral("txt%1").arg(n), QStringLiteral("0"));
    return testi;
}

// The worked example: die and punch fields, every other field 0.
inline Testi testiEsempio(bool virgola = false) {
    Testi t = testiAZero();
    t["txt1"] = "60";
    t["txt2"] = "40";
    t["txt3"] = "100";
    t["txt6"] = "5";
    t["txt8"] = "20";
    t["txt9"] = "10";
    t["txt11"] = "8";
    t["txt12"] = virgola ? "7,5" : "7.5";
    t["txt15"] = "2";
    t["txt18"] = "100";
    t["txt22"] = "2";
    t["txt24"] = "20";
    return t;
}

} // namespace offertix

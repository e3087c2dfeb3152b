#include "core/parametri.h"

#include <array>
#include <charconv>
#include <cstring>

namespace offertix::Parametri {

namespace {

constexpr std::array<Descrizione, 21> elenco = {{
    {"Altezza fino a ", "Fresatura", "50"},
    {"Altezza fino a ", "Fresatura", "150"},
    {"Altezza fino a ", "Fresatura", "300"},
    {"Costo della fresatura", "Fresatura", "14"},
    {"Costo della fresatura", "Fresatura", "30"},
    {"Costo della fresatura", "Fresatura", "55"},
    {"Costo della tornitura", "Tornitura", "25"},
    {"Costo della finitura", "Finitura", "17"},
    {"Costo della elettroerosione", "Elettroerosione", "30"},
    {"Costo della trapanatura", "Trapanatura", "26"},
    {"Densità", "Materiali stampo", "7.8"},
    {"Costo per unità di massa", "Materiali stampo", "4"},
    {"Densità", "Materili portastampo", "7.8"},
    {"Costo per unità di massa", "Materili portastampo", "4"},
    {"Costo della materozza", "Normalizzati", "200"},
    {"Costo dell' ugello", "Normalizzati", "650"},
    {"Costo della camera calda", "Normalizzati", "850"},
    {"Costo di un estrattore", "Normalizzati", "15"},
    {"Coeff. chiusura piana", "Normalizzati", "1"},
    {"Coeff. chiusura non piana", "Normalizzati", "3"},
    {"Costo orario di progettazione", "Progettazione ", "35"},
}};

const char* riga(int n) {
    // The three milling bands share their captions: say which row.
    switch (n) {
    case 1:
    case 4:
        return " (prima riga)";
    case 2:
    case 5:
        return " (seconda riga)";
    case 3:
    case 6:
        return " (terza riga)";
    default:
        return "";
    }
}

} // namespace

const Descrizione& descrizione(int n) {
    return elenco.at(size_t(n - 1));
}

RigaParametri predefiniti() {
    RigaParametri riga;
    for (int n = 1; n <= NumeroParametri; ++n) {
        const char* testo = descrizione(n).predefinito;
        double valore = 0;
        std::from_chars(testo, testo + std::strlen(testo), valore);
        riga.p[size_t(n - 1)] = valore;
    }
    return riga;
}

QString nomeLeggibile(int n) {
    const Descrizione& d = descrizione(n);
    return QStringLiteral("«%1»%2 della scheda \"%3\"")
        .arg(QString::fromUtf8(d.didascalia).trimmed(), QString::fromUtf8(riga(n)),
             QString::fromUtf8(d.scheda).trimmed());
}

} // namespace offertix::Parametri

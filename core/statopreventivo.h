#pragma once
// StatoPreventivo: the in-memory record of the open quote, shared by every window and
// never stored. main.cpp owns the one instance; windows get it by reference.

#include <QString>

namespace offertix {

struct StatoPreventivo {
    qint32 CodiceModello = 0;
    QString DescrModello;
    double VolGrezzoMatrice = 0;
    double VolCalcMatrice = 0;
    double VolCalcPunzone = 0;
    double VolGrezzoPunzone = 0;
    double CostoTotMateriali = 0;
    double CostoLavorazione = 0;
    double CostoProgettazione = 0;
    double CostoMateriali = 0;
    double CostoPortastampo = 0;
    double CostoNormalizzati = 0;
    double CostoIniezione = 0;
    double CostoCarrelli = 0;
    double CostoAggiuntivi = 0;
    double CostoTrattamenti = 0;
    bool TotaliValidi = true;
};

} // namespace offertix

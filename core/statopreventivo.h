#pragma once
// StatoPreventivo: the in-memory record of the open quote, shared by every window and
// never stored. main.cpp owns the one instance; windows get it by reference.
//
// Each calculator sheet's totals also carry the model they were published for, so that a
// window that adds them up (the summary, the additional-costs sheet) can refuse another
// model's figures instead of storing them as this model's quote.

#include <QString>
#include <initializer_list>
#include <optional>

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
    // The code each sheet's confirm last published its totals under (0: no model was chosen);
    // empty while the sheet has not been confirmed since the start ("&Nuovo" empties the
    // machining sheet's, whose total it sets to 0).
    std::optional<qint32> ModelloLavorazione;
    std::optional<qint32> ModelloMateriali;
    std::optional<qint32> ModelloCosti;
};

// The sheets whose published totals other windows add up.
enum class FoglioPubblicato { Lavorazioni, Materiali, Costi };

// The first of fogli whose totals were published for a model other than the current one, told
// as the user reads it: whose figure it is and which window to confirm for the current model
// («Il costo di lavorazione è del modello 2: aprire «1) Calcolo costi di lavorazione» per il
// modello 3 e confermare !»). nullopt when each of them belongs to the current model or has
// not been confirmed (its members then hold what they held before, as they always did).
std::optional<QString> totaliDiAltroModello(const StatoPreventivo& stato,
                                            std::initializer_list<FoglioPubblicato> fogli);

} // namespace offertix

#pragma once
// RigaAperta: the row a window loaded, kept until its confirm, so that the store does not undo
// what another program on the same file did meanwhile. At the confirm, nothing is stored for a
// model that existed at the load (or when it was chosen, for a model chosen while the window was
// open) and that another program deleted since (the window says so and stays open), and a row that
// another program changed since the load is overwritten only after the user says "Sì".
//
// A window loads through carica and stores through salva instead of calling Archivio itself;
// salva's false means that nothing was stored and the user has been told why (the window stays
// open with its texts); an error of the store comes back for the window's own message.

#include "store/archivio.h"

namespace offertix {

class Messaggi;

class RigaAperta {
public:
    RigaAperta(Archivio& archivio, Messaggi& messaggi) : m_archivio(archivio), m_messaggi(messaggi) {}

    // A sheet's row, or the summary's.
    Esito<std::optional<Riga>> carica(Foglio foglio, qint32 codice);
    Esito<bool> salva(Foglio foglio, qint32 codice, const Riga& riga);

    // The parameter row; its code is the model it is confirmed for.
    Esito<std::optional<RigaParametri>> caricaParametri(qint32 codice);
    Esito<bool> salvaParametri(const RigaParametri& riga);

private:
    // Says why nothing was stored, or asks whether to overwrite; true to try again over ora.
    template <class R> bool rispondi(const Controllo<R>& controllo, qint32 codice, Lettura<R>& letta);

    Archivio& m_archivio;
    Messaggi& m_messaggi;
    // What the last load found, for the table and code it read.
    std::optional<Foglio> m_foglio;
    qint32 m_codice = 0;
    Lettura<Riga> m_riga;
    Lettura<RigaParametri> m_parametri;
};

} // namespace offertix

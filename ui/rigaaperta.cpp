#include "ui/rigaaperta.h"

#include "core/messaggi.h"

namespace offertix {

template <class R>
bool RigaAperta::rispondi(const Controllo<R>& controllo, qint32 codice, Lettura<R>& letta) {
    switch (controllo.stato) {
    case Controllo<R>::Stato::Salvata:
        return false;
    case Controllo<R>::Stato::ModelloEliminato:
        m_messaggi.avvisa(
            QStringLiteral("Il modello %1 è stato eliminato da un altro utente: i dati non sono "
                           "stati salvati !")
                .arg(codice));
        return false;
    case Controllo<R>::Stato::Cambiata:
        if (!m_messaggi.chiediPrimaDiPerdere(
                QStringLiteral("Il foglio è stato modificato da un altro utente dopo "
                               "l'apertura. Sovrascrivere ?")))
            return false;
        // Over what the file holds now; a change made during the question is asked about again.
        letta.riga = controllo.ora;
        return true;
    }
    return false;
}

namespace {

// A current code other than 0 was a model's when it was chosen (the main window offers only
// stored models, and "&Nuovo" sets 0): a sheet's row stored under it must find the model still
// there, or another program deleted it, whether before this window loaded or after.
bool diUnModello(qint32 codice) {
    return codice != 0;
}

// Whether the model of the code is in the register now; a failed look counts as no. The
// parameter row only records the current code, so only a model deleted while the sheet was
// open keeps it from being stored.
bool esiste(const Archivio& archivio, qint32 codice) {
    if (codice == 0)
        return false;
    const auto trovato = archivio.trovaPerCodice(codice);
    return trovato && trovato->has_value();
}

} // namespace

Esito<std::optional<Riga>> RigaAperta::carica(Foglio foglio, qint32 codice) {
    auto letta = m_archivio.caricaRiga(foglio, codice);
    m_foglio = foglio;
    m_codice = codice;
    // A load that failed compares with nothing; the model must still be there all the same.
    m_riga = letta ? Lettura<Riga>{true, *letta, diUnModello(codice)}
                   : Lettura<Riga>{false, {}, diUnModello(codice)};
    return letta;
}

Esito<bool> RigaAperta::salva(Foglio foglio, qint32 codice, const Riga& riga) {
    // A row loaded for another model (the current one changed while the window was open) says
    // nothing about this one's.
    // A model chosen while the window was open existed when it was chosen.
    Lettura<Riga> letta = m_foglio == foglio && m_codice == codice ? m_riga : Lettura<Riga>{false, {}, true};
    for (;;) {
        const auto controllo = m_archivio.salvaRigaControllata(foglio, codice, riga, letta);
        if (!controllo)
            return Errore{controllo.errore()};
        if (controllo->stato == Controllo<Riga>::Stato::Salvata) {
            m_foglio = foglio;
            m_codice = codice;
            m_riga = {true, controllo->ora, letta.conModello};
            return true;
        }
        if (!rispondi(*controllo, codice, letta))
            return false;
    }
}

Esito<std::optional<RigaParametri>> RigaAperta::caricaParametri(qint32 codice) {
    auto letta = m_archivio.leggiParametri();
    m_codice = codice;
    m_parametri =
        letta ? Lettura<RigaParametri>{true, *letta, esiste(m_archivio, codice)} : Lettura<RigaParametri>{};
    return letta;
}

Esito<bool> RigaAperta::salvaParametri(const RigaParametri& riga) {
    Lettura<RigaParametri> letta = m_parametri;
    if (riga.codice != m_codice)
        letta.conModello = true;
    for (;;) {
        const auto controllo = m_archivio.salvaParametriControllati(riga, letta);
        if (!controllo)
            return Errore{controllo.errore()};
        if (controllo->stato == Controllo<RigaParametri>::Stato::Salvata) {
            m_parametri = {true, controllo->ora, letta.conModello};
            return true;
        }
        if (!rispondi(*controllo, riga.codice, letta))
            return false;
    }
}

} // namespace offertix

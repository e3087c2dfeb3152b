#pragma once
// The rows behind the quote that leaves the program: the shop's details (one row of Azienda)
// and what the estimator typed for a model's quote (its row of Offerta). Plain values, so the
// document builder and its tests need no database.

#include <QByteArray>
#include <QDate>
#include <QString>

namespace offertix {

// The shop's details printed at the top and foot of every quote.
struct RigaAzienda {
    QString nome;
    QString indirizzo; // several lines
    QString partitaIva;
    QString telefono;
    QString email;
    QByteArray logo;    // the file as chosen (PNG, JPEG or SVG), empty for none
    QString condizioni; // the terms, several lines
    int validita = 30;  // the default validity of a quote, in days
};

// A model's quote as last printed, so the next print starts from it.
struct RigaOfferta {
    qint32 codice = 0;
    QString cliente; // several lines
    QString riferimento;
    QDate data;
    int validita = 30;
    QString note;
    bool dettagliato = true; // the eleven amounts, or the total only
};

} // namespace offertix

#pragma once
// MisuratoreParte: a quick quote's measures of a part file, read by offertix-parte --rapido
// under exactly the limits of a part reading (EsecuzioneLettore: the time limit by the file's
// size, the memory limit, the progress window and its "Annulla"). A file that cannot be read
// or split comes back as the Italian reason; "Annulla" as an error with an empty text.

#include "cad/esecuzionelettore.h"
#include "cad/misurerapide.h"

#include <QList>
#include <QString>
#include <chrono>
#include <optional>

namespace offertix::cad {

class Avanzamento;

class MisuratoreParte : public MisuratoreRapido {
public:
    // lettore: the offertix-parte executable; limite and memoria as for EsecuzioneLettore.
    explicit MisuratoreParte(QString lettore, std::optional<std::chrono::milliseconds> limite = {},
                             std::optional<quint64> memoria = {});

    // The window shown while the file is read; none by default. Not owned.
    void impostaAvanzamento(Avanzamento* avanzamento) { m_esecuzione.impostaAvanzamento(avanzamento); }

    Esito<MisureRapide> misura(const QString& file, const SceltaRapida& scelta) override;

    // The answer's lines read back (its first line included); nullopt when they are not a
    // whole answer.
    static std::optional<MisureRapide> interpreta(const QList<QByteArray>& righe);

private:
    EsecuzioneLettore m_esecuzione;
};

} // namespace offertix::cad

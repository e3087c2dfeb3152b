#pragma once
// FintaAutomazione: a CAD application for tests. It serves one body (a volume and a list of
// face areas, in m3 and m2), can fail at any step, any face or any area, and records every
// call and every release so a test can check that each object obtained was let go of.

#include "cad/automazione.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

namespace offertix {

class FintaAutomazione : public cad::Automazione {
public:
    enum class Passo { Collega, Documento, Modelli, Corpo, Volume, Facce, Conta };

    QString nome = QStringLiteral("FreeCAD");
    std::optional<double> volumeM3 = 0.0;
    std::vector<std::optional<double>> areeM2; // nullopt: that face's area fails
    QSet<int> facceGuaste;                     // indices from 1 whose face cannot be had
    QSet<Passo> passiGuasti;
    std::optional<qint32> contaForzata; // Count different from the number of faces
    // Set: the document lists these solids (empty: it holds none), and each chosen one serves
    // the body above. Unset: the document lists none, as Solid Edge's.
    std::optional<std::vector<cad::Solido>> solidiElencati;

    QStringList chiamate;    // "collega", "facce(1)", "faccia(2)", "area", "rilascia" ...
    QSet<cad::Oggetto> vivi; // objects obtained and not yet released
    int rilasciDoppi = 0;

    // Serves a different body from the next reading on (the active document changed).
    void serviCorpo(double volume, std::vector<std::optional<double>> aree) {
        volumeM3 = volume;
        areeM2 = std::move(aree);
    }

    QString applicazione() const override { return nome; }
    std::optional<cad::Oggetto> collega() override;
    std::optional<cad::Oggetto> documentoAttivo(cad::Oggetto) override;
    std::optional<cad::Oggetto> modelli(cad::Oggetto, qint16 indice) override;
    std::optional<cad::Oggetto> corpo(cad::Oggetto) override;
    std::optional<double> volume(cad::Oggetto) override;
    std::optional<cad::Oggetto> facce(cad::Oggetto, qint16 argomento) override;
    std::optional<qint32> conta(cad::Oggetto) override;
    std::optional<cad::Oggetto> faccia(cad::Oggetto, qint32 indice) override;
    std::optional<double> area(cad::Oggetto faccia) override;
    void rilascia(cad::Oggetto oggetto) override;
    std::optional<std::vector<cad::Solido>> solidi(cad::Oggetto) override;
    std::optional<cad::Oggetto> solido(cad::Oggetto, qint32 indice) override;
    bool elencaSolidi() const override { return solidiElencati.has_value(); }

private:
    std::optional<cad::Oggetto> nuovo(Passo passo, const QString& chiamata);
    cad::Oggetto m_prossimo = 1;
    QHash<cad::Oggetto, int> m_facce; // face object to its index
};

} // namespace offertix

#pragma once
// ModelloEffetto: the rows of "Effetto delle tariffe" for a table view. Each column's display
// text is in the user's regional form (amounts with two decimals); Qt::UserRole holds the value
// a sort compares (numbers as numbers, dates as ISO texts). Rows are appended as the listing
// is read, and a re-priced row is updated in place.

#include "rates/effettotariffe.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <functional>
#include <optional>

namespace offertix {

class ModelloEffetto : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonna {
        Codice,
        Descrizione,
        Cliente,
        Data,
        Totale,
        Ricalcolato,
        Differenza,
        Percentuale,
        Cause,
        NumeroColonne
    };

    explicit ModelloEffetto(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento,
                        int ruolo = Qt::DisplayRole) const override;

    // How a row's causes are worked out the first time they are asked for.
    void impostaCause(std::function<QList<int>(const VoceEffetto&)> causeDi) {
        m_causeDi = std::move(causeDi);
    }
    // The rates that cause the row's difference, worked out once.
    const QList<int>& cause(int riga) const;

    void svuota();
    void aggiungi(const QList<VoceEffetto>& voci);
    const QList<VoceEffetto>& voci() const { return m_voci; }
    // The row after its re-pricing: the new revision's number, moment and total.
    void riprezzata(int riga, int revisione, const QString& data, double totale);
    bool eRiprezzata(int riga) const { return m_riprezzate.contains(riga); }

    // The texts of the listing, for the view and the export alike.
    static QString testoCause(const QList<int>& cause);
    static QString didascaliaTariffa(int parametro);
    static QString testoData(const QString& iso);
    static double differenza(const VoceEffetto& v) { return v.ricalcolato - v.totale; }
    // The change in % of the last revision's total; nullopt when that total is 0.
    static std::optional<double> percentuale(const VoceEffetto& v);

private:
    mutable QList<VoceEffetto> m_voci; // their causes filled in when first asked for
    std::function<QList<int>(const VoceEffetto&)> m_causeDi;
    QSet<int> m_riprezzate;
};

} // namespace offertix

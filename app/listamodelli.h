#pragma once
// ListaModelli: one of the main window's two lists (the codes or the descriptions) as a list
// model over the register's compact list, which the two share. An entry's text is made only
// when a view asks for it, so a register of 100,000 models fills the lists without 200,000
// strings. The lists are read-only: the combo boxes insert nothing.

#include <QAbstractListModel>
#include <memory>

namespace offertix {

class ElencoCompatto;

class ListaModelli : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Voce { Codice, Descrizione };

    explicit ListaModelli(Voce voce, QObject* parent = nullptr);
    ~ListaModelli() override;

    // Shows elenco from now on (nullptr: empty), as a reset of the model.
    void mostra(std::shared_ptr<const ElencoCompatto> elenco);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& indice, int ruolo = Qt::DisplayRole) const override;

private:
    Voce m_voce;
    std::shared_ptr<const ElencoCompatto> m_elenco;
};

} // namespace offertix

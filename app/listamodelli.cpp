#include "app/listamodelli.h"

#include "store/elencocompatto.h"

namespace offertix {

ListaModelli::ListaModelli(Voce voce, QObject* parent) : QAbstractListModel(parent), m_voce(voce) {}

ListaModelli::~ListaModelli() = default;

void ListaModelli::mostra(std::shared_ptr<const ElencoCompatto> elenco) {
    beginResetModel();
    m_elenco = std::move(elenco);
    endResetModel();
}

int ListaModelli::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_elenco ? 0 : int(m_elenco->size());
}

QVariant ListaModelli::data(const QModelIndex& indice, int ruolo) const {
    if (!m_elenco || !indice.isValid() || indice.row() >= m_elenco->size())
        return {};
    // The edit role too: a combo box's completer and its line edit read that one.
    if (ruolo != Qt::DisplayRole && ruolo != Qt::EditRole)
        return {};
    if (m_voce == Voce::Codice)
        return QString::number(m_elenco->codice(indice.row()));
    return m_elenco->descrizione(indice.row());
}

} // namespace offertix

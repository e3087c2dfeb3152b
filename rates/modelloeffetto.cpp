/*
 * Holds the listing's rows and turns them into texts, sort values and alignments for a view. Rows
 * enter through aggiungi, are changed by riprezzata and leave together through svuota, each
 * telling the attached views. The causes of a row are the costly part, so data asks for them
 * through cause, which calls the function given to impostaCause and keeps the answer in the row.
 * Re-priced rows are remembered by row number, which holds because rows are only appended or
 * cleared together.
 */
#include "rates/modelloeffetto.h"

#include "core/parametri.h"

#include <QDateTime>
#include <QLocale>

namespace offertix {

ModelloEffetto::ModelloEffetto(QObject* parent) : QAbstractTableModel(parent) {}

// The table is flat: a valid parent is a cell, and cells have no children.
int ModelloEffetto::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_voci.size());
}

int ModelloEffetto::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : NumeroColonne;
}

QString ModelloEffetto::didascaliaTariffa(int parametro) {
    const Parametri::Descrizione& d = Parametri::descrizione(parametro);
    // The milling bands share their captions, and so do the two densities: the row and the tab
    // tell them apart.
    QString riga;
    // Parameters 1 to 6 are two groups of three rows, so the remainder by 3 gives the row: 5 % 3
    // is 2, "seconda riga", and 6 % 3 is 0, "terza riga".
    if (parametro <= 6)
        riga = parametro % 3 == 1   ? QStringLiteral("prima riga, ")
               : parametro % 3 == 2 ? QStringLiteral("seconda riga, ")
                                    : QStringLiteral("terza riga, ");
    // The three texts go in with one arg call, so a percent sign followed by a digit inside a
    // caption is not taken for a placeholder.
    return QStringLiteral("%1 (%2%3)")
        .arg(QString::fromUtf8(d.didascalia).trimmed(), riga, QString::fromUtf8(d.scheda).trimmed());
}

QString ModelloEffetto::testoCause(const QList<int>& cause) {
    QStringList t;
    for (const int n : cause)
        t << didascaliaTariffa(n);
    return t.join(QStringLiteral("; "));
}

// Const for data's sake, yet it writes to the mutable m_voci. causeNote marks the work as done,
// not a filled list, because no causes at all is a valid answer. The reference points into m_voci,
// so use it before rows are added or cleared; riga must be a valid row.
const QList<int>& ModelloEffetto::cause(int riga) const {
    VoceEffetto& v = m_voci[riga];
    if (!v.causeNote && m_causeDi) {
        v.cause = m_causeDi(v);
        v.causeNote = true;
    }
    return v.cause;
}

// A text that does not parse as an ISO date is shown as it stands.
QString ModelloEffetto::testoData(const QString& iso) {
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODate);
    return t.isValid() ? QLocale().toString(t, QLocale::ShortFormat) : iso;
}

// From 200 to 230 the difference is 30 and the result 15; a fall gives a negative figure.
std::optional<double> ModelloEffetto::percentuale(const VoceEffetto& v) {
    if (v.totale == 0)
        return std::nullopt;
    return differenza(v) / v.totale * 100.0;
}

QVariant ModelloEffetto::data(const QModelIndex& indice, int ruolo) const {
    if (!indice.isValid() || indice.row() >= m_voci.size())
        return {};
    const VoceEffetto& v = m_voci[indice.row()];
    const QLocale l;
    // The range test needs the four amount columns to stay adjacent in Colonna, from Totale to
    // Percentuale.
    if (ruolo == Qt::TextAlignmentRole)
        return indice.column() == Codice || (indice.column() >= Totale && indice.column() <= Percentuale)
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (ruolo == Qt::UserRole) {
        switch (indice.column()) {
        case Codice:
            return v.codice;
        case Descrizione:
            return v.descr;
        case Cliente:
            return v.cliente;
        case Data:
            return v.data;
        case Totale:
            return v.totale;
        case Ricalcolato:
            return v.ricalcolato;
        case Differenza:
            return differenza(v);
        case Percentuale:
            // With no percentage to give, the row sorts as 0, among the unchanged ones, though its
            // cell is shown empty.
            return percentuale(v).value_or(0);
        case Cause:
            return testoCause(cause(indice.row()));
        default:
            return {};
        }
    }
    if (ruolo == Qt::ToolTipRole && indice.column() == Cause)
        return testoCause(cause(indice.row())).replace(QStringLiteral("; "), QStringLiteral("\n"));
    if (ruolo != Qt::DisplayRole)
        return {};
    switch (indice.column()) {
    case Codice:
        return QString::number(v.codice);
    case Descrizione:
        return v.descr;
    case Cliente:
        // Only the first line of the customer is shown; the sort value keeps the whole text.
        return v.cliente.section(QLatin1Char('\n'), 0, 0);
    case Data:
        return testoData(v.data);
    case Totale:
        return l.toString(v.totale, 'f', 2);
    case Ricalcolato:
        return l.toString(v.ricalcolato, 'f', 2);
    case Differenza:
        return l.toString(differenza(v), 'f', 2);
    case Percentuale: {
        const auto p = percentuale(v);
        return p ? l.toString(*p, 'f', 2) + QStringLiteral(" %") : QString();
    }
    case Cause:
        // The re-priced test comes first, so showing such a row does not work out its causes.
        return m_riprezzate.contains(indice.row()) ? QStringLiteral("riprezzato (rev. %1)").arg(v.revisione)
                                                   : testoCause(cause(indice.row()));
    default:
        return {};
    }
}

QVariant ModelloEffetto::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const {
    if (orientamento != Qt::Horizontal || ruolo != Qt::DisplayRole)
        return QAbstractTableModel::headerData(sezione, orientamento, ruolo);
    switch (sezione) {
    case Codice:
        return QStringLiteral("Codice");
    case Descrizione:
        return QStringLiteral("Descrizione");
    case Cliente:
        return QStringLiteral("Cliente");
    case Data:
        return QStringLiteral("Ultima revisione");
    case Totale:
        return QStringLiteral("Totale rev. (€)");
    case Ricalcolato:
        return QStringLiteral("Ricalcolato (€)");
    case Differenza:
        return QStringLiteral("Differenza (€)");
    case Percentuale:
        return QStringLiteral("Differenza (%)");
    case Cause:
        return QStringLiteral("Tariffe che la causano");
    default:
        return {};
    }
}

void ModelloEffetto::svuota() {
    beginResetModel();
    m_voci.clear();
    // These are row numbers, so they must go with the rows, or new rows would show as re-priced.
    m_riprezzate.clear();
    endResetModel();
}

void ModelloEffetto::aggiungi(const QList<VoceEffetto>& voci) {
    // Qt's insert range is inclusive and cannot be empty: 3 rows added to 10 are announced as 10
    // to 12, but none would give 10 to 9.
    if (voci.isEmpty())
        return;
    beginInsertRows({}, int(m_voci.size()), int(m_voci.size() + voci.size()) - 1);
    m_voci.append(voci);
    endInsertRows();
}

// riga counts this model's rows, not those of a sorted or filtered view. ricalcolato stays, so the
// difference becomes 0 when the new total equals it.
void ModelloEffetto::riprezzata(int riga, int revisione, const QString& data, double totale) {
    if (riga < 0 || riga >= m_voci.size())
        return;
    VoceEffetto& v = m_voci[riga];
    v.revisione = revisione;
    v.data = data;
    v.totale = totale;
    m_riprezzate.insert(riga);
    // The whole row is announced because the difference, percentage and causes texts change along
    // with the stored fields.
    emit dataChanged(index(riga, 0), index(riga, NumeroColonne - 1));
}

} // namespace offertix

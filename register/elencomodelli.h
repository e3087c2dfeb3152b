#pragma once
// ElencoModelli: the register as a table model for frmElenco. It holds every model once, in
// compact form (one text buffer, fixed-size rows), and formats only the rows a view asks for,
// so a register of 100,000 models opens, filters and sorts without a widget or a string per
// cell. The filter keeps the rows in which every word of the search text appears in the
// code, the description or the customer, case and accents ignored; a word of digits matches
// the code of that value. Every column sorts: codes and totals as numbers, dates as dates,
// texts alphabetically, empty values last.

#include "core/testicompatti.h"

#include <QAbstractTableModel>
#include <QString>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace offertix {

class Archivio;

class ElencoModelli : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonna { Codice, Descrizione, Cliente, Totale, Confermato, Consuntivo, NumeroColonne };

    explicit ElencoModelli(QObject* parent = nullptr);

    // Reads the register afresh; the filter and the order stay. The error text when it fails
    // (the list is then empty).
    std::optional<QString> carica(const Archivio& archivio);

    // Shows only the models that match the search text (every word, case and accents ignored).
    void filtra(const QString& testo);
    QString filtro() const { return m_filtro; }

    int mostrati() const { return int(m_mostrati.size()); }
    int totali() const { return int(m_righe.size()); }
    // The code of the shown row, and the shown row of a code (-1 when it is not shown).
    qint32 codice(int riga) const;
    int rigaDi(qint32 codice) const;
    // The codes of the shown rows, in the shown order.
    QList<qint32> codiciMostrati() const;
    // The shown rows whose texts are likely the widest of their columns (the longest
    // description and customer, the amounts and codes of most digits, a confirmation with its
    // time), found in one walk without formatting a text: with the rows on screen they are
    // what a column must fit, without measuring every row.
    QList<int> righePiuLarghe() const;

    // A text in the form the filter compares: case folded, accents dropped.
    static QString semplifica(QStringView testo);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento,
                        int ruolo = Qt::DisplayRole) const override;
    void sort(int colonna, Qt::SortOrder ordine = Qt::AscendingOrder) override;

private:
    struct Tratto {
        quint32 inizio = 0;
        quint32 lunghezza = 0;
    };
    // A model's row: forty bytes, written once for every model at each opening.
    struct Riga {
        qint32 codice = 0;
        quint32 cliente = 0;   // 1 + its place in m_clienti, 0 when the model has no customer
        Tratto descr;          // in m_testi
        Tratto chiave;         // the description's search key, in m_chiavi
        double totale = 0;     // NaN when the model has no stored summary
        qint64 confermato = 0; // 2 × yyyyMMddhhmmss, + 1 when it has a time; 0 when never confirmed
    };
    // A customer, kept once however many models name it: its text and its search key.
    struct VoceCliente {
        Tratto testo, chiave;
    };
    Tratto clienteDi(const Riga& r) const { return r.cliente ? m_clienti[r.cliente - 1].testo : Tratto{}; }
    Tratto chiaveClienteDi(const Riga& r) const { return r.cliente ? m_clienti[r.cliente - 1].chiave : Tratto{}; }
    // The last revision's actual cost less its quote, NaN for none.
    double consuntivo(int riga) const { return m_consuntivi.empty() ? NAN : m_consuntivi[size_t(riga)]; }

    QString testo(const Tratto& t) const;
    int confrontaTesti(const Tratto& a, const Tratto& b, Qt::CaseSensitivity cs) const;
    bool uguale(const Tratto& t, QStringView altro) const;
    Tratto aggiungiTesto(QStringView t);
    std::string_view chiave(const Tratto& t) const;
    bool corrisponde(const Riga& r, const QList<QByteArray>& parole, const QList<qint64>& numeri) const;
    void ordina();
    void applicaFiltro();

    std::vector<Riga> m_righe;
    std::vector<VoceCliente> m_clienti;
    std::vector<double> m_consuntivi; // by row; empty when no model has one
    // The descriptions and customers, back to back.
    TestiCompatti m_testi;
    // The search keys in UTF-8, back to back: a byte search (memchr at heart) is several times
    // quicker than a UTF-16 one, and a valid UTF-8 word can only match whole characters.
    QByteArray m_chiavi;
    std::vector<int> m_ordinati; // every row, in the current order
    std::vector<int> m_mostrati; // the rows that match the filter, in the current order
    QString m_filtro;
    int m_colonnaOrdine = -1; // -1: table order
    Qt::SortOrder m_ordine = Qt::AscendingOrder;
};

} // namespace offertix

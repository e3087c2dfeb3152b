#include "register/elencomodelli.h"

#include "history/scostamenti.h"

#include "store/archivio.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace offertix {

namespace {

// When a summary was confirmed, as one number that sorts as the moments do: a moment
// ("2026-03-05T14:30:00", as the program stores it, or with a blank for the T, seconds optional)
// is 2 × 20260305143000 + 1; a date alone ("2026-03-05", as another tool may store it) is
// 2 × 20260305000000, before every moment of its day. 0 when the text is neither.
qint64 comeNumero(QStringView iso) {
    qint64 n = 0;
    const auto cifre = [&](int da, int quante) {
        for (int i = da; i < da + quante; ++i) {
            const char16_t c = i < iso.size() ? iso[i].unicode() : u'x';
            if (c < u'0' || c > u'9')
                return false;
            n = n * 10 + (c - u'0');
        }
        return true;
    };
    const auto segno = [&](int i, char16_t a, char16_t b = 0) {
        return i < iso.size() && (iso[i].unicode() == a || (b && iso[i].unicode() == b));
    };
    if (!cifre(0, 4) || !segno(4, u'-') || !cifre(5, 2) || !segno(7, u'-') || !cifre(8, 2))
        return 0;
    if (iso.size() == 10)
        return n * 1000000 * 2;
    if (!segno(10, u'T', u' ') || !cifre(11, 2) || !segno(13, u':') || !cifre(14, 2))
        return 0;
    if (segno(16, u':')) {
        if (!cifre(17, 2))
            return 0;
    } else {
        n *= 100;
    }
    return n * 2 + 1;
}

bool conOra(qint64 n) {
    return n % 2 == 1;
}

QDateTime comeMomento(qint64 numero) {
    const qint64 n = numero / 2;
    const int secondi = int(n % 100), minuti = int(n / 100 % 100), ore = int(n / 10000 % 100);
    const int giorno = int(n / 1000000 % 100), mese = int(n / 100000000 % 100), anno = int(n / 10000000000);
    return QDateTime(QDate(anno, mese, giorno), QTime(ore, minuti, secondi));
}

// The words of a search text, simplified, and beside them the value of each word made of digits.
void parole(const QString& testo, QList<QByteArray>& testi, QList<qint64>& numeri) {
    testi.clear();
    numeri.clear();
    for (const QString& p : testo.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        testi << ElencoModelli::semplifica(p).toUtf8();
        bool cifre = p.size() <= 10;
        for (QChar c : p)
            cifre = cifre && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        numeri << (cifre ? p.toLongLong() : -1);
    }
}

// The rows of a code, for what comes beside the models. Codes usually grow in table order
// and the other tables come in the same order: then a cursor finds each one where the last
// was left; otherwise a table of (code, row), sorted once, gives them. Made at the first
// question, once every row is there.
template <class R> class IndicePerCodice {
public:
    explicit IndicePerCodice(const std::vector<R>& righe) : m_righe(righe) {}

    // f(row) for each row of the code.
    template <class F> void perRighe(qint32 codice, F f) {
        if (!m_fatto)
            prepara();
        if (m_crescenti) {
            if (!(m_segno < m_righe.size() && m_righe[m_segno].codice >= codice &&
                  (m_segno == 0 || m_righe[m_segno - 1].codice < codice)))
                m_segno = size_t(std::lower_bound(m_righe.begin(), m_righe.end(), codice,
                                                  [](const R& r, qint32 c) { return r.codice < c; }) -
                                 m_righe.begin());
            if (m_segno < m_righe.size() && m_righe[m_segno].codice == codice)
                f(m_segno++);
            return;
        }
        for (auto it = std::lower_bound(m_perCodice.begin(), m_perCodice.end(), std::pair<qint32, size_t>(codice, 0));
             it != m_perCodice.end() && it->first == codice; ++it)
            f(it->second);
    }

private:
    void prepara() {
        m_fatto = true;
        for (size_t i = 1; i < m_righe.size() && m_crescenti; ++i)
            m_crescenti = m_righe[i - 1].codice < m_righe[i].codice;
        if (m_crescenti)
            return;
        m_perCodice.reserve(m_righe.size());
        for (size_t i = 0; i < m_righe.size(); ++i)
            m_perCodice.emplace_back(m_righe[i].codice, i);
        std::sort(m_perCodice.begin(), m_perCodice.end());
    }

    const std::vector<R>& m_righe;
    bool m_fatto = false;
    bool m_crescenti = true;
    std::vector<std::pair<qint32, size_t>> m_perCodice;
    size_t m_segno = 0;
};

} // namespace

ElencoModelli::ElencoModelli(QObject* parent) : QAbstractTableModel(parent) {}

QString ElencoModelli::semplifica(QStringView testo) {
    bool ascii = true;
    for (QChar c : testo)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        QString s(testo.size(), Qt::Uninitialized);
        QChar* d = s.data();
        for (QChar c : testo) {
            const char16_t u = c.unicode();
            *d++ = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
        }
        return s;
    }
    // Accents come apart from their letters in the decomposed form and are dropped there.
    const QString scomposto = testo.toString().normalized(QString::NormalizationForm_D);
    QString s;
    s.reserve(scomposto.size());
    for (QChar c : scomposto)
        if (c.category() != QChar::Mark_NonSpacing)
            s += c;
    return s.toCaseFolded();
}

std::optional<QString> ElencoModelli::carica(const Archivio& archivio) {
    beginResetModel();
    m_righe.clear();
    m_clienti.clear();
    m_consuntivi.clear();
    m_testi.svuota();
    m_chiavi.clear();
    m_ordinati.clear();
    m_mostrati.clear();
    // A search key written in place: an ASCII text (the usual one) is folded here a byte at a
    // time, with no string on the way; any other goes through semplifica.
    const auto chiave = [this](QStringView t) {
        const qsizetype inizio = m_chiavi.size();
        const qsizetype n = t.size();
        m_chiavi.resize(inizio + n);
        char* d = m_chiavi.data() + inizio;
        const char16_t* u = t.utf16();
        // Without a branch per character, so the compiler can take several at a time; whether
        // every one was ASCII is known at the end.
        char16_t tutti = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = u[i];
            tutti |= c;
            d[i] = char(c + (char16_t(c - u'A') < 26 ? 32 : 0));
        }
        if (tutti >= 0x80) {
            m_chiavi.resize(inizio);
            m_chiavi.append(semplifica(t).toUtf8());
            return Tratto{quint32(inizio), quint32(m_chiavi.size() - inizio)};
        }
        return Tratto{quint32(inizio), quint32(n)};
    };
    // Room for every row at once: growing by doubling would hold the old and the new block
    // together at each step, a peak of memory for a large register. The room a register does
    // not fill is never touched, so it takes no memory.
    if (const auto quanti = archivio.contaModelli()) {
        m_righe.reserve(size_t(*quanti));
        m_testi.riserva(qsizetype(*quanti) * 64);
        m_chiavi.reserve(qsizetype(*quanti) * 64);
    }
    IndicePerCodice<Riga> indice(m_righe);
    LetturaElenco lettura;
    lettura.modello = [&](qint32 codice, QStringView descr) {
        Riga& r = m_righe.emplace_back();
        r.codice = codice;
        r.totale = std::numeric_limits<double>::quiet_NaN();
        r.descr = aggiungiTesto(descr);
        r.chiave = chiave(descr);
    };
    // A shop quotes the same customers again and again: each name is kept once, its text and
    // its key shared by every row that names it (found by the name's hash, then compared).
    std::unordered_multimap<size_t, quint32> clienti;
    const auto clienteUnico = [&](QStringView cliente) -> quint32 {
        const size_t h = qHash(cliente);
        for (auto [it, fine] = clienti.equal_range(h); it != fine; ++it)
            if (uguale(m_clienti[it->second - 1].testo, cliente))
                return it->second;
        m_clienti.push_back(VoceCliente{aggiungiTesto(cliente), chiave(cliente)});
        const quint32 posto = quint32(m_clienti.size());
        clienti.emplace(h, posto);
        return posto;
    };
    // The first value of a code is kept, as each of these tables holds one row per code.
    lettura.cliente = [&](qint32 codice, QStringView cliente) {
        if (cliente.isEmpty())
            return;
        quint32 posto = 0;
        indice.perRighe(codice, [&](size_t i) {
            Riga& r = m_righe[i];
            if (r.cliente != 0)
                return;
            if (posto == 0)
                posto = clienteUnico(cliente);
            r.cliente = posto;
        });
    };
    lettura.totale = [&](qint32 codice, double totale) {
        indice.perRighe(codice, [&](size_t i) {
            if (std::isnan(m_righe[i].totale))
                m_righe[i].totale = totale;
        });
    };
    lettura.conferma = [&](qint32 codice, QStringView confermato) {
        const qint64 n = comeNumero(confermato);
        indice.perRighe(codice, [&](size_t i) {
            if (m_righe[i].confermato == 0)
                m_righe[i].confermato = n;
        });
    };
    const auto esito = archivio.leggiElenco(lettura);
    // The last revision's actual cost, where one was typed: few models have it, so it is found
    // by code afterwards.
    if (esito) {
        if (const auto consuntivi = archivio.consuntiviUltimeRevisioni();
            consuntivi && !consuntivi->isEmpty()) {
            QHash<qint32, double> differenze;
            for (const ConsuntivoUltimo& c : *consuntivi)
                if (const auto d = Scostamenti::calcola(c.importi, c.effettivi).totale.differenza)
                    differenze.insert(c.codice, *d);
            for (size_t i = 0; i < m_righe.size(); ++i)
                if (const auto it = differenze.constFind(m_righe[i].codice); it != differenze.constEnd()) {
                    if (m_consuntivi.empty())
                        m_consuntivi.assign(m_righe.size(), std::numeric_limits<double>::quiet_NaN());
                    m_consuntivi[i] = *it;
                }
        }
    }
    m_ordinati.resize(m_righe.size());
    for (size_t i = 0; i < m_righe.size(); ++i)
        m_ordinati[i] = int(i);
    if (!esito) {
        m_righe.clear();
        m_clienti.clear();
        m_consuntivi.clear();
        m_testi.svuota();
        m_chiavi.clear();
        m_ordinati.clear();
    }
    ordina();
    applicaFiltro();
    endResetModel();
    if (!esito)
        return esito.errore();
    return std::nullopt;
}

ElencoModelli::Tratto ElencoModelli::aggiungiTesto(QStringView t) {
    return Tratto{quint32(m_testi.aggiungi(t)), quint32(t.size())};
}

QString ElencoModelli::testo(const Tratto& t) const {
    return m_testi.testo(t.inizio, t.lunghezza);
}

bool ElencoModelli::uguale(const Tratto& t, QStringView altro) const {
    return m_testi.uguale(t.inizio, t.lunghezza, altro);
}

int ElencoModelli::confrontaTesti(const Tratto& a, const Tratto& b, Qt::CaseSensitivity cs) const {
    return m_testi.confronta(a.inizio, a.lunghezza, b.inizio, b.lunghezza, cs);
}

std::string_view ElencoModelli::chiave(const Tratto& t) const {
    return std::string_view(m_chiavi.constData() + t.inizio, t.lunghezza);
}

bool ElencoModelli::corrisponde(const Riga& r, const QList<QByteArray>& testi,
                                const QList<qint64>& numeri) const {
    const std::string_view descr = chiave(r.chiave);
    const std::string_view cliente = chiave(chiaveClienteDi(r));
    for (int i = 0; i < testi.size(); ++i) {
        if (numeri[i] >= 0 && numeri[i] == r.codice)
            continue;
        const std::string_view parola(testi[i].constData(), size_t(testi[i].size()));
        if (descr.find(parola) != std::string_view::npos)
            continue;
        if (!cliente.empty() && cliente.find(parola) != std::string_view::npos)
            continue;
        return false;
    }
    return true;
}

void ElencoModelli::filtra(const QString& testo) {
    QList<QByteArray> vecchie, nuove;
    QList<qint64> numeriVecchi, numeriNuovi;
    parole(m_filtro, vecchie, numeriVecchi);
    parole(testo, nuove, numeriNuovi);
    // Every row that matches the new words matched the old ones when each old word is one of
    // the new words, or lies inside one and is no code: then only the shown rows are tried.
    bool ristretto = !vecchie.isEmpty();
    for (int i = 0; ristretto && i < vecchie.size(); ++i) {
        bool coperta = false;
        for (const QByteArray& n : nuove)
            coperta = coperta || n == vecchie[i] || (numeriVecchi[i] < 0 && n.contains(vecchie[i]));
        ristretto = coperta;
    }
    m_filtro = testo;
    beginResetModel();
    if (nuove.isEmpty()) {
        m_mostrati = m_ordinati;
    } else {
        const std::vector<int>& candidati = ristretto ? m_mostrati : m_ordinati;
        std::vector<int> scelti;
        scelti.reserve(candidati.size());
        for (int i : candidati)
            if (corrisponde(m_righe[size_t(i)], nuove, numeriNuovi))
                scelti.push_back(i);
        m_mostrati = std::move(scelti);
    }
    endResetModel();
}

void ElencoModelli::applicaFiltro() {
    QList<QByteArray> testi;
    QList<qint64> numeri;
    parole(m_filtro, testi, numeri);
    if (testi.isEmpty()) {
        m_mostrati = m_ordinati;
        return;
    }
    m_mostrati.clear();
    for (int i : m_ordinati)
        if (corrisponde(m_righe[size_t(i)], testi, numeri))
            m_mostrati.push_back(i);
}

void ElencoModelli::ordina() {
    if (m_colonnaOrdine < 0) {
        if (!std::is_sorted(m_ordinati.begin(), m_ordinati.end()))
            std::sort(m_ordinati.begin(), m_ordinati.end());
        return;
    }
    const bool giu = m_ordine == Qt::DescendingOrder;
    // -1, 0, 1 for two values present; empty values go last whatever the direction.
    const auto confronta = [&](int a, int b) -> bool {
        const Riga& x = m_righe[size_t(a)];
        const Riga& y = m_righe[size_t(b)];
        int c = 0;
        bool vuotaX = false, vuotaY = false;
        switch (m_colonnaOrdine) {
        case Codice:
            c = x.codice < y.codice ? -1 : x.codice > y.codice;
            break;
        case Descrizione:
            c = chiave(x.chiave).compare(chiave(y.chiave));
            if (c == 0)
                c = confrontaTesti(x.descr, y.descr, Qt::CaseSensitive);
            break;
        case Cliente:
            vuotaX = x.cliente == 0;
            vuotaY = y.cliente == 0;
            if (!vuotaX && !vuotaY)
                c = x.cliente == y.cliente ? 0 : confrontaTesti(clienteDi(x), clienteDi(y), Qt::CaseInsensitive);
            break;
        case Totale:
            vuotaX = std::isnan(x.totale);
            vuotaY = std::isnan(y.totale);
            if (!vuotaX && !vuotaY)
                c = x.totale < y.totale ? -1 : x.totale > y.totale;
            break;
        case Consuntivo:
            vuotaX = std::isnan(consuntivo(a));
            vuotaY = std::isnan(consuntivo(b));
            if (!vuotaX && !vuotaY)
                c = consuntivo(a) < consuntivo(b) ? -1 : consuntivo(a) > consuntivo(b);
            break;
        case Confermato:
            vuotaX = x.confermato == 0;
            vuotaY = y.confermato == 0;
            if (!vuotaX && !vuotaY)
                c = x.confermato < y.confermato ? -1 : x.confermato > y.confermato;
            break;
        }
        if (vuotaX != vuotaY)
            return vuotaY;
        if (c != 0)
            return giu ? c > 0 : c < 0;
        return a < b; // ties keep table order
    };
    if (m_colonnaOrdine == Codice || m_colonnaOrdine == Totale || m_colonnaOrdine == Confermato) {
        // Numbers sort through a packed array of (key, row): the comparisons stay in cache.
        std::vector<std::pair<double, int>> chiavi;
        chiavi.reserve(m_ordinati.size());
        for (int i : m_ordinati) {
            const Riga& r = m_righe[size_t(i)];
            const double k = m_colonnaOrdine == Codice   ? double(r.codice)
                             : m_colonnaOrdine == Totale ? r.totale
                                                         : (r.confermato == 0 ? NAN : double(r.confermato));
            // Descending is ascending on the opposite; empty values last either way.
            chiavi.emplace_back(std::isnan(k) ? std::numeric_limits<double>::infinity() : (giu ? -k : k), i);
        }
        // Ties keep table order.
        std::sort(chiavi.begin(), chiavi.end());
        for (size_t i = 0; i < chiavi.size(); ++i)
            m_ordinati[i] = chiavi[i].second;
        return;
    }
    std::sort(m_ordinati.begin(), m_ordinati.end(), confronta);
}

void ElencoModelli::sort(int colonna, Qt::SortOrder ordine) {
    if (colonna >= NumeroColonne)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_colonnaOrdine = colonna;
    m_ordine = ordine;
    ordina();
    applicaFiltro();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

qint32 ElencoModelli::codice(int riga) const {
    if (riga < 0 || riga >= mostrati())
        return 0;
    return m_righe[size_t(m_mostrati[size_t(riga)])].codice;
}

int ElencoModelli::rigaDi(qint32 codice) const {
    for (size_t i = 0; i < m_mostrati.size(); ++i)
        if (m_righe[size_t(m_mostrati[i])].codice == codice)
            return int(i);
    return -1;
}

QList<qint32> ElencoModelli::codiciMostrati() const {
    QList<qint32> codici;
    codici.reserve(qsizetype(m_mostrati.size()));
    for (int i : m_mostrati)
        codici << m_righe[size_t(i)].codice;
    return codici;
}

int ElencoModelli::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : mostrati();
}

int ElencoModelli::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : NumeroColonne;
}

QList<int> ElencoModelli::righePiuLarghe() const {
    // A number's text grows with its magnitude; a minus sign counts as one more digit.
    const auto peso = [](double x) { return std::isnan(x) ? -1.0 : x < 0 ? -x * 10 : x; };
    int codice = -1, descr = -1, cliente = -1, totale = -1, consuntivoPiu = -1, confermato = -1;
    double pesoCodice = -1, pesoTotale = -1, pesoConsuntivo = -1;
    quint32 lunghezzaDescr = 0, lunghezzaCliente = 0;
    for (int i = 0; i < mostrati(); ++i) {
        const int posto = m_mostrati[size_t(i)];
        const Riga& r = m_righe[size_t(posto)];
        if (const double p = peso(double(r.codice)); p > pesoCodice)
            pesoCodice = p, codice = i;
        if (r.descr.lunghezza > lunghezzaDescr || descr < 0)
            lunghezzaDescr = r.descr.lunghezza, descr = i;
        if (const quint32 l = clienteDi(r).lunghezza; l > lunghezzaCliente)
            lunghezzaCliente = l, cliente = i;
        if (const double p = peso(r.totale); p > pesoTotale)
            pesoTotale = p, totale = i;
        if (const double p = peso(consuntivo(posto)); p > pesoConsuntivo)
            pesoConsuntivo = p, consuntivoPiu = i;
        // A date with its time is longer than one without.
        if (r.confermato != 0 &&
            (confermato < 0 ||
             (conOra(r.confermato) && !conOra(m_righe[size_t(m_mostrati[size_t(confermato)])].confermato))))
            confermato = i;
    }
    QList<int> righe;
    for (const int i : {codice, descr, cliente, totale, consuntivoPiu, confermato})
        if (i >= 0 && !righe.contains(i))
            righe << i;
    return righe;
}

QVariant ElencoModelli::data(const QModelIndex& indice, int ruolo) const {
    if (!indice.isValid() || indice.row() >= mostrati())
        return {};
    const int posto = m_mostrati[size_t(indice.row())];
    const Riga& r = m_righe[size_t(posto)];
    if (ruolo == Qt::TextAlignmentRole) {
        const bool numero =
            indice.column() == Codice || indice.column() == Totale || indice.column() == Consuntivo;
        return int((numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (ruolo != Qt::DisplayRole)
        return {};
    switch (indice.column()) {
    case Codice:
        return QString::number(r.codice);
    case Descrizione:
        return testo(r.descr);
    case Cliente:
        return testo(clienteDi(r));
    case Totale:
        // An amount to compare with others: two decimals in the user's regional form.
        return std::isnan(r.totale) ? QString() : QLocale().toString(r.totale, 'f', 2);
    case Consuntivo:
        return std::isnan(consuntivo(posto)) ? QString() : QLocale().toString(consuntivo(posto), 'f', 2);
    case Confermato:
        if (r.confermato == 0)
            return QString();
        // A date stored without a time is shown as the date it is, not as its midnight.
        return conOra(r.confermato)
                   ? QLocale().toString(comeMomento(r.confermato), QLocale::ShortFormat)
                   : QLocale().toString(comeMomento(r.confermato).date(), QLocale::ShortFormat);
    }
    return {};
}

QVariant ElencoModelli::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const {
    if (orientamento != Qt::Horizontal || ruolo != Qt::DisplayRole)
        return QAbstractTableModel::headerData(sezione, orientamento, ruolo);
    switch (sezione) {
    case Codice:
        return QStringLiteral("Codice");
    case Descrizione:
        return QStringLiteral("Descrizione");
    case Cliente:
        return QStringLiteral("Cliente");
    case Totale:
        return QStringLiteral("Costo totale stampo");
    case Confermato:
        return QStringLiteral("Confermato il");
    case Consuntivo:
        return QStringLiteral("Scostamento consuntivo");
    }
    return {};
}

} // namespace offertix

#include "tests/import/generatorejet.h"

#include <QFile>
#include <QHash>
#include <QtDebug>
#include <algorithm>
#include <bit>
#include <vector>

namespace offertix::prova {

namespace {

using Jet::Tipo;

constexpr int FlagCancellata = 0x8000;
constexpr int FlagRimando = 0x4000;

struct Regole {
    bool jet4;
    int pagina;     // page size
    int contoRighe; // offset of the row count on a data page
    quint32 versione;
    const char* firma;
};

Regole regole(Formato f) {
    switch (f) {
    case Formato::Jet3:
        return {false, 2048, 8, 0, "Standard Jet DB"};
    case Formato::Jet4:
        return {true, 4096, 12, 1, "Standard Jet DB"};
    case Formato::Ace:
        return {true, 4096, 12, 2, "Standard ACE DB"};
    case Formato::Ace2010:
        return {true, 4096, 12, 3, "Standard ACE DB"};
    }
    return {true, 4096, 12, 1, "Standard Jet DB"};
}

void metti16(QByteArray& b, int pos, quint32 v) {
    b[pos] = char(v & 0xff);
    b[pos + 1] = char((v >> 8) & 0xff);
}
void metti32(QByteArray& b, int pos, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[pos + i] = char((v >> (8 * i)) & 0xff);
}
void aggiungi16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}
void aggiungi(QByteArray& b, quint64 v, int byte) {
    for (int i = 0; i < byte; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// Windows-1252, the code page an Italian Access 97 writes its texts in. Windows keeps the five
// bytes the code page leaves undefined as the control characters of the same value.
QByteArray cp1252(const QString& testo) {
    static const QHash<char16_t, char> speciali = {
        {0x20AC, char(0x80)}, {0x201A, char(0x82)}, {0x0192, char(0x83)}, {0x201E, char(0x84)},
        {0x2026, char(0x85)}, {0x2020, char(0x86)}, {0x2021, char(0x87)}, {0x02C6, char(0x88)},
        {0x2030, char(0x89)}, {0x0160, char(0x8A)}, {0x2039, char(0x8B)}, {0x0152, char(0x8C)},
        {0x017D, char(0x8E)}, {0x2018, char(0x91)}, {0x2019, char(0x92)}, {0x201C, char(0x93)},
        {0x201D, char(0x94)}, {0x2022, char(0x95)}, {0x2013, char(0x96)}, {0x2014, char(0x97)},
        {0x02DC, char(0x98)}, {0x2122, char(0x99)}, {0x0161, char(0x9A)}, {0x203A, char(0x9B)},
        {0x0153, char(0x9C)}, {0x017E, char(0x9E)}, {0x0178, char(0x9F)}};
    QByteArray b;
    for (QChar c : testo) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 ||
            u == 0x9D)
            b.append(char(u));
        else if (speciali.contains(u))
            b.append(speciali.value(u));
        else
            qFatal("generatore: \"%s\" non si scrive in Windows-1252", qPrintable(testo));
    }
    return b;
}

QByteArray ucs2(const QString& testo) {
    QByteArray b;
    for (QChar c : testo)
        aggiungi16(b, c.unicode());
    return b;
}

// Jet 4's compressed Unicode: 0xFF 0xFE, then one byte per character whose high byte is 0,
// a 0x00 switching to two-byte characters and back. Used only where it is shorter, and never
// for a text with a character whose low byte is 0 (it would read as a switch).
QByteArray compressa(const QString& testo) {
    QByteArray b("\xff\xfe", 2);
    bool corta = true;
    for (QChar c : testo) {
        const char16_t u = c.unicode();
        if ((u & 0xff) == 0)
            return {};
        const bool unByte = u < 0x100;
        if (unByte != corta) {
            b.append('\0');
            corta = unByte;
        }
        if (unByte)
            b.append(char(u));
        else
            aggiungi16(b, u);
    }
    return b;
}

QByteArray codificaTesto(const Regole& r, const ColonnaGen& col, const QString& testo) {
    if (!r.jet4)
        return cp1252(testo);
    const QByteArray piena = ucs2(testo);
    if (col.compressa) {
        const QByteArray corta = compressa(testo);
        if (!corta.isEmpty() && corta.size() < piena.size())
            return corta;
    }
    return piena;
}

constexpr int FlagCalcolata = 0xC0; // second flag byte of a Jet 4 column definition
// A calculated value: 16 bytes, its length, the value's own bytes, 3 bytes. Access gives a
// calculated column of a fixed-size type this length in its definition.
constexpr int MisuraCalcolataFissa = 39;
constexpr int AggiuntaCalcolata = 23;

// A memo up to this many bytes stays in the row; longer, it goes to long-value pages.
constexpr int LungoNellaRiga = 64;

bool fissa(Tipo t) {
    switch (t) {
    case Tipo::Testo:
    case Tipo::Memo:
    case Tipo::Binario:
    case Tipo::Ole:
        return false;
    default:
        return true;
    }
}

int misuraFissa(Tipo t) {
    switch (t) {
    case Tipo::Booleano:
        return 0;
    case Tipo::Byte:
        return 1;
    case Tipo::Intero:
        return 2;
    case Tipo::Lungo:
    case Tipo::Singolo:
        return 4;
    case Tipo::Valuta:
    case Tipo::Doppio:
    case Tipo::DataOra:
        return 8;
    case Tipo::Guid:
        return 16;
    default:
        return 0;
    }
}

// Calculated values, whatever their type, are kept among the variable-length ones.
bool fissa(const ColonnaGen& c) {
    return !c.calcolata && fissa(c.tipo);
}

bool nullo(const ValoreGen& v) {
    return std::holds_alternative<std::monostate>(v);
}

qint64 intero(const ValoreGen& v) {
    if (const auto* i = std::get_if<qint64>(&v))
        return *i;
    qFatal("generatore: atteso un intero");
}
double reale(const ValoreGen& v) {
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* i = std::get_if<qint64>(&v))
        return double(*i);
    qFatal("generatore: atteso un numero");
}

// The bytes of a value of a fixed-size type; none for NULL and for Sì/No.
QByteArray byteFissi(Tipo tipo, const ValoreGen& v) {
    QByteArray dato;
    if (nullo(v))
        return dato;
    switch (tipo) {
    case Tipo::Booleano:
        break;
    case Tipo::Byte:
        aggiungi(dato, quint64(intero(v)), 1);
        break;
    case Tipo::Intero:
        aggiungi(dato, quint64(intero(v)), 2);
        break;
    case Tipo::Lungo:
        aggiungi(dato, quint64(intero(v)), 4);
        break;
    case Tipo::Valuta:
        aggiungi(dato, quint64(intero(v)), 8);
        break;
    case Tipo::Singolo:
        aggiungi(dato, std::bit_cast<quint32>(float(reale(v))), 4);
        break;
    case Tipo::Doppio:
    case Tipo::DataOra:
        aggiungi(dato, std::bit_cast<quint64>(reale(v)), 8);
        break;
    default:
        qFatal("generatore: tipo fisso non previsto");
    }
    return dato;
}

struct Lunghi;
// Puts a memo's bytes on the long-value pages; the page and row of its first piece, and
// whether it is a chain.
// With circolare the chain's last piece leads back to its first.
quint32 mettiLungo(const Regole& r, Lunghi& lunghi, const QByteArray& dato, bool& catena,
                   bool circolare = false);

// The bytes of one row as Jet lays them out (see the row definitions of the notes).
// With fuoriPosto the first variable-length value's offset lies past the end of the data (see
// RigaGen); with circolare its OLE values go to long-value pages as a chain that loops.
QByteArray codificaRiga(const Regole& r, Lunghi& lunghi, const QList<ColonnaGen>& colonne,
                        const QList<ValoreGen>& valori, bool fuoriPosto = false, bool circolare = false) {
    if (valori.size() != colonne.size())
        qFatal("generatore: %d valori per %d colonne", int(valori.size()), int(colonne.size()));
    const int n = int(colonne.size());
    QByteArray riga;
    if (r.jet4)
        aggiungi16(riga, quint32(n));
    else
        riga.append(char(n));
    const int inizioFisse = int(riga.size());
    int misuraFisse = 0;
    for (const ColonnaGen& c : colonne)
        if (fissa(c))
            misuraFisse += misuraFissa(c.tipo);
    riga.append(QByteArray(misuraFisse, '\0'));

    QByteArray nulli((n + 7) / 8, '\0');
    int posFissa = inizioFisse;
    QList<int> scostamenti; // where each variable column starts, from the start of the row
    for (int i = 0; i < n; ++i) {
        const ColonnaGen& c = colonne[i];
        const ValoreGen& v = valori[i];
        bool presente = !nullo(v);
        if (c.tipo == Tipo::Booleano && c.calcolata)
            qFatal("generatore: un campo calcolato Sì/No non è previsto");
        if (c.tipo == Tipo::Booleano)
            presente = !nullo(v) && intero(v) != 0; // its null bit is its value
        if (presente)
            nulli[i / 8] = char(nulli[i / 8] | (1 << (i % 8)));
        if (fissa(c)) {
            const QByteArray dato = byteFissi(c.tipo, v);
            riga.replace(posFissa, dato.size(), dato);
            posFissa += misuraFissa(c.tipo);
            continue;
        }
        scostamenti << int(riga.size());
        if (nullo(v))
            continue;
        QByteArray dato;
        if (const auto* t = std::get_if<QString>(&v)) {
            dato = codificaTesto(r, c, *t);
        } else if (const auto* b = std::get_if<QByteArray>(&v)) {
            dato = *b;
        } else if (c.calcolata) {
            dato = byteFissi(c.tipo, v);
        } else {
            qFatal("generatore: atteso un testo o dei byte");
        }
        if (c.calcolata) {
            if (c.tipo == Tipo::Memo)
                qFatal("generatore: un campo calcolato Memo non è previsto");
            QByteArray avvolto(16, '\0');
            aggiungi(avvolto, quint64(dato.size()), 4);
            dato = avvolto + dato + QByteArray(AggiuntaCalcolata - 20, '\0');
        }
        if ((c.tipo == Tipo::Ole && !circolare) || (c.tipo == Tipo::Memo && dato.size() <= LungoNellaRiga)) {
            // A long value kept in the row itself: its length with the "inline" flag, a data
            // pointer left empty, and the bytes. (Access moves an OLE value out of the row as
            // it does a memo; the files written here keep only small ones.)
            QByteArray lungo;
            aggiungi(lungo, quint64(dato.size()) | 0x80000000u, 4);
            lungo.append(QByteArray(8, '\0'));
            dato = lungo + dato;
        } else if (c.tipo == Tipo::Memo || c.tipo == Tipo::Ole) {
            // Out of the row: its length with the flag of where it is, then the page and row
            // of its (first) piece.
            if (dato.size() > 0xffffff)
                qFatal("generatore: un memo di %d byte", int(dato.size()));
            bool catena = false;
            const quint32 dove = mettiLungo(r, lunghi, dato, catena, circolare);
            QByteArray lungo;
            aggiungi(lungo, quint64(dato.size()) | (catena ? 0u : 0x40000000u), 4);
            aggiungi(lungo, dove, 4);
            lungo.append(QByteArray(4, '\0'));
            dato = lungo;
        }
        riga.append(dato);
    }
    const int variabili = int(scostamenti.size());
    if (variabili == 0) {
        riga.append(nulli);
        return riga;
    }
    const int fine = int(riga.size()); // eod: where the variable data ends
    if (r.jet4) {
        aggiungi16(riga, quint32(fine));
        for (int k = variabili - 1; k >= 0; --k)
            aggiungi16(riga,
                       quint32(scostamenti[k] + (fuoriPosto && k == 0 ? fine - scostamenti[k] + 32763 : 0)));
        aggiungi16(riga, quint32(variabili));
        riga.append(nulli);
        return riga;
    }
    // Jet 3 keeps one byte per offset; the jump table says at which entry each further 256
    // bytes begin. Its length follows from the length of the whole row, so it is found as
    // the fixed point of the two; an entry that no offset reaches is a dummy 0xFF.
    QList<int> voci = scostamenti;
    voci << fine;
    const int base = fine + 1 + variabili + 1 + int(nulli.size());
    int salti = 0;
    while (true) {
        const int servono = (base + salti - 1) / 256;
        if (servono == salti)
            break;
        salti = servono;
    }
    riga.append(char(fine & 0xff));
    for (int k = variabili - 1; k >= 0; --k)
        riga.append(char(scostamenti[k] & 0xff));
    for (int j = salti - 1; j >= 0; --j) {
        int voce = 0xff;
        for (int i = 0; i < voci.size(); ++i) {
            if (voci[i] >= 256 * (j + 1)) {
                voce = i;
                break;
            }
        }
        riga.append(char(voce));
    }
    riga.append(char(variabili));
    riga.append(nulli);
    return riga;
}

struct Slot {
    QByteArray dati;
    int flag = 0;
    int corpo = -1; // a stub: index of its body among the table's moved bodies
};
using PaginaDati = QList<Slot>;

int spazioLibero(const Regole& r, const PaginaDati& p) {
    int usato = r.contoRighe + 2;
    for (const Slot& s : p)
        usato += 2 + int(s.dati.size());
    return r.pagina - usato;
}

// Places the slots on pages in order, a new page when one is full or holds perPagina slots.
QList<PaginaDati> impagina(const Regole& r, const QList<Slot>& slot, int perPagina) {
    QList<PaginaDati> pagine;
    for (const Slot& s : slot) {
        if (2 + s.dati.size() > r.pagina - r.contoRighe - 2)
            qFatal("generatore: una riga di %d byte non sta in una pagina", int(s.dati.size()));
        if (pagine.isEmpty() || spazioLibero(r, pagine.last()) < 2 + s.dati.size() ||
            (perPagina > 0 && pagine.last().size() >= perPagina))
            pagine << PaginaDati();
        pagine.last() << s;
    }
    return pagine;
}

QByteArray paginaDati(const Regole& r, quint32 definizione, const PaginaDati& slot) {
    QByteArray p(r.pagina, '\0');
    p[0] = 0x01;
    p[1] = 0x01;
    metti32(p, 4, definizione);
    metti16(p, r.contoRighe, quint32(slot.size()));
    int fondo = r.pagina;
    for (int i = 0; i < slot.size(); ++i) {
        fondo -= int(slot[i].dati.size());
        p.replace(fondo, slot[i].dati.size(), slot[i].dati);
        metti16(p, r.contoRighe + 2 + 2 * i, quint32(fondo | slot[i].flag));
    }
    metti16(p, 2, quint32(spazioLibero(r, slot)));
    return p;
}

// The long-value pages: data pages whose owner is "LVAL" in place of a table definition.
// A memo that fits in one row shares a page with others; a longer one is cut into pieces that
// each fill a page of their own, every piece starting with the page and row of the next one
// (0 after the last).
struct Lunghi {
    quint32 prima = 0; // page number of the first long-value page
    QList<PaginaDati> pagine;
};

constexpr quint32 ProprietarioLungo = 'L' | ('V' << 8) | ('A' << 16) | ('L' << 24);

quint32 mettiLungo(const Regole& r, Lunghi& lunghi, const QByteArray& dato, bool& catena, bool circolare) {
    const int massima = r.pagina - r.contoRighe - 2 - 2; // one row alone on a page
    catena = circolare || dato.size() > massima;
    if (!catena) {
        if (lunghi.pagine.isEmpty() || spazioLibero(r, lunghi.pagine.last()) < 2 + dato.size())
            lunghi.pagine << PaginaDati();
        lunghi.pagine.last() << Slot{dato, 0, -1};
        return ((lunghi.prima + quint32(lunghi.pagine.size() - 1)) << 8) |
               quint32(lunghi.pagine.last().size() - 1);
    }
    const int perPezzo = massima - 4;
    const quint32 primo = (lunghi.prima + quint32(lunghi.pagine.size())) << 8;
    for (qsizetype da = 0; da < dato.size(); da += perPezzo) {
        const bool ultimo = da + perPezzo >= dato.size();
        const quint32 prossimo =
            ultimo ? (circolare ? primo : 0u) : (lunghi.prima + quint32(lunghi.pagine.size()) + 1) << 8;
        QByteArray pezzo;
        aggiungi(pezzo, prossimo, 4);
        pezzo += dato.mid(da, perPezzo);
        lunghi.pagine << PaginaDati{Slot{pezzo, 0, -1}};
    }
    return primo;
}

struct TabellaImpaginata {
    const TabellaGen* tabella = nullptr;
    bool sistema = false;
    QList<PaginaDati> pagine; // rows first, then the moved bodies
    quint32 definizione = 0;  // page of the table definition
    quint32 primaDati = 0;
    int mappa = 0; // row of its usage map on page 1 (the free-space map follows)
};

QByteArray definizione(const Regole& r, const TabellaImpaginata& t) {
    const TabellaGen& tab = *t.tabella;
    QByteArray p(r.pagina, '\0');
    p[0] = 0x02;
    p[1] = 0x01;
    if (!r.jet4) {
        p[2] = 'V';
        p[3] = 'C';
    }
    int vive = 0;
    for (const RigaGen& riga : tab.righe)
        if (!riga.cancellata)
            ++vive;
    const int n = int(tab.colonne.size());
    int variabili = 0;
    for (const ColonnaGen& c : tab.colonne)
        if (!fissa(c))
            ++variabili;
    const int righe = r.jet4 ? 16 : 12;
    const int tipo = r.jet4 ? 40 : 20;
    metti32(p, righe, tab.contoAzzerato ? 0 : quint32(vive + tab.righeInPiu));
    p[tipo] = char(t.sistema ? 0x53 : 0x4e);
    metti16(p, tipo + 1, quint32(n));         // max_cols
    metti16(p, tipo + 3, quint32(variabili)); // num_var_cols
    metti16(p, tipo + 5, quint32(n));         // num_cols
    metti32(p, tipo + 7, 0);                  // num_idx
    metti32(p, tipo + 11, 0);                 // num_real_idx
    metti32(p, tipo + 15, (1u << 8) | quint32(t.mappa));
    metti32(p, tipo + 19, (1u << 8) | quint32(t.mappa + 1));
    int pos = tipo + 23;
    const int voce = r.jet4 ? 25 : 18;
    int fisso = 0, variabile = 0;
    for (int i = 0; i < n; ++i) {
        const ColonnaGen& c = tab.colonne[i];
        const bool f = fissa(c);
        int misura = f ? misuraFissa(c.tipo) : 0;
        if (c.tipo == Tipo::Testo)
            misura = r.jet4 ? 2 * c.caratteri : c.caratteri;
        if (c.calcolata)
            misura = c.tipo == Tipo::Testo ? misura + AggiuntaCalcolata : MisuraCalcolataFissa;
        p[pos] = char(c.tipo);
        const int num = r.jet4 ? 5 : 1;
        metti16(p, pos + num, quint32(i));
        metti16(p, pos + num + 2, f ? 0u : quint32(variabile));
        metti16(p, pos + num + 4, quint32(i));
        if (c.tipo == Tipo::Testo || c.tipo == Tipo::Memo) {
            metti16(p, pos + num + 6, 0x0409); // "General" sort order
            if (!r.jet4)
                metti16(p, pos + 9, 1252); // code page of the texts
        }
        const int flag = r.jet4 ? 15 : 13;
        p[pos + flag] = char(f ? 0x03 : 0x02); // fixed, may be null
        if (r.jet4 && c.compressa && (c.tipo == Tipo::Testo || c.tipo == Tipo::Memo))
            p[pos + 16] = 0x01;
        if (c.calcolata) {
            if (r.versione < 3)
                qFatal("generatore: i campi calcolati vengono con Access 2010");
            p[pos + 16] = char(p[pos + 16] | FlagCalcolata);
        }
        metti16(p, pos + (r.jet4 ? 21 : 14), f ? quint32(fisso) : 0u);
        metti16(p, pos + (r.jet4 ? 23 : 16), quint32(misura));
        if (f)
            fisso += misuraFissa(c.tipo);
        else
            ++variabile;
        pos += voce;
    }
    for (const ColonnaGen& c : tab.colonne) {
        const QByteArray nome = r.jet4 ? ucs2(c.nome) : cp1252(c.nome);
        if (r.jet4) {
            metti16(p, pos, quint32(nome.size()));
            pos += 2;
        } else {
            p[pos++] = char(nome.size());
        }
        p.replace(pos, nome.size(), nome);
        pos += int(nome.size());
    }
    metti16(p, pos, 0xffff); // no column usage maps
    pos += 2;
    if (pos > r.pagina)
        qFatal("generatore: la definizione di %s non sta in una pagina", qPrintable(tab.nome));
    metti32(p, 8, quint32(pos - 8));
    if (r.jet4)
        metti16(p, 2, quint32(r.pagina - pos - 8));
    return p;
}

// The pages a usage map of type 0 covers: its bitmap fills the rest of the map's row.
int pagineInLinea(const Regole& r) {
    return (r.jet4 ? 64 : 128) * 8;
}

// The pages one usage-map page (type 0x05) covers: its bitmap follows a 4-byte header.
int paginePerMappa(const Regole& r) {
    return (r.pagina - 4) * 8;
}

// A usage map as Jet keeps it. Pages within the reach of the row's own bitmap: type 0, the
// first page it covers, then one bit per page. Beyond it: type 1, the numbers of usage-map
// pages, the n-th of which has a bit for each page from n times what one covers; a 0 for a
// stretch without pages of the table.
QByteArray mappa(const Regole& r, const QList<quint32>& pagine, quint32 primaMappa = 0) {
    quint32 ultima = 0;
    for (quint32 p : pagine)
        ultima = qMax(ultima, p);
    if (ultima < quint32(pagineInLinea(r))) {
        QByteArray m(1 + 4 + pagineInLinea(r) / 8, '\0');
        for (quint32 p : pagine)
            m[5 + int(p / 8)] = char(m[5 + int(p / 8)] | (1 << (p % 8)));
        return m;
    }
    const quint32 tratto = quint32(paginePerMappa(r));
    QByteArray m(1 + 4 * int(ultima / tratto + 1), '\0');
    m[0] = 0x01;
    quint32 prossima = primaMappa;
    for (quint32 n = 0; n <= ultima / tratto; ++n) {
        const bool usata =
            std::any_of(pagine.begin(), pagine.end(), [&](quint32 p) { return p / tratto == n; });
        if (usata)
            metti32(m, 1 + 4 * int(n), prossima++);
    }
    return m;
}

// The usage-map pages a type 1 map of these pages refers to, in the order it names them.
QList<QByteArray> pagineMappa(const Regole& r, const QList<quint32>& pagine) {
    quint32 ultima = 0;
    for (quint32 p : pagine)
        ultima = qMax(ultima, p);
    QList<QByteArray> fogli;
    if (ultima < quint32(pagineInLinea(r)))
        return fogli;
    const quint32 tratto = quint32(paginePerMappa(r));
    for (quint32 n = 0; n <= ultima / tratto; ++n) {
        QByteArray f(r.pagina, '\0');
        f[0] = 0x05;
        f[1] = 0x01;
        bool usata = false;
        for (quint32 p : pagine) {
            if (p / tratto != n)
                continue;
            const quint32 i = p % tratto;
            f[4 + int(i / 8)] = char(f[4 + int(i / 8)] | (1 << (i % 8)));
            usata = true;
        }
        if (usata)
            fogli << f;
    }
    return fogli;
}

// The header page, with the part that Jet keeps RC4-encrypted under a fixed key.
QByteArray intestazione(const Regole& r) {
    QByteArray p(r.pagina, '\0');
    p[1] = 0x01;
    p.replace(4, 16, QByteArray(r.firma, 16));
    metti32(p, 0x14, r.versione);
    if (r.jet4)
        metti16(p, 0x6e, 0x0409); // sort order
    else
        metti16(p, 0x3a, 0x0409);
    metti16(p, 0x3c, 1252); // code page
    metti32(p, 0x3e, 0);    // database key: pages are not encrypted
    const unsigned char chiave[4] = {0xC7, 0xDA, 0x39, 0x6B};
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + chiave[i % 4]) & 0xff;
        std::swap(s[i], s[j]);
    }
    const int lunghezza = r.jet4 ? 128 : 126;
    for (int k = 0, i = 0, j = 0; k < lunghezza; ++k) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        p[0x18 + k] = char(p[0x18 + k] ^ char(s[(s[i] + s[j]) & 0xff]));
    }
    return p;
}

// The file, its long-value pages numbered from primaLunga on; prima gets the number of the
// pages before them.
QByteArray componi(const Regole& r, const QList<TabellaGen>& tabelle, quint32 primaLunga, quint32& prima) {
    Lunghi lunghi;
    lunghi.prima = primaLunga;

    // The catalog, read like any table, lists itself and every user table.
    TabellaGen catalogo{QStringLiteral("MSysObjects"),
                        {{QStringLiteral("Id"), Tipo::Lungo},
                         {QStringLiteral("ParentId"), Tipo::Lungo},
                         {QStringLiteral("Name"), Tipo::Testo, 128},
                         {QStringLiteral("Type"), Tipo::Intero},
                         {QStringLiteral("Flags"), Tipo::Lungo},
                         {QStringLiteral("LvProp"), Tipo::Ole}},
                        {},
                        0,
                        false};

    // Page numbers: 0 header, 1 usage maps, 2 catalog definition, 3 catalog rows, then for
    // each table its definition and its data pages.
    QList<TabellaImpaginata> tutte;
    tutte << TabellaImpaginata{&catalogo, true, {}, 2, 3, 0};
    quint32 prossima = 4;
    for (const TabellaGen& t : tabelle) {
        TabellaImpaginata ti;
        ti.tabella = &t;
        ti.mappa = 2 * int(tutte.size());
        QList<Slot> slot;
        QList<QByteArray> corpi;
        for (const RigaGen& riga : t.righe) {
            const QByteArray dati = codificaRiga(r, lunghi, t.colonne, riga.valori, riga.fuoriPosto);
            if (riga.cresciuta) {
                slot << Slot{QByteArray(4, '\0'), FlagRimando, int(corpi.size())};
                corpi << dati;
            } else {
                slot << Slot{dati, riga.cancellata ? FlagCancellata | FlagRimando : 0, -1};
            }
        }
        ti.pagine = impagina(r, slot, t.righePerPagina);
        const int pagineRighe = int(ti.pagine.size());
        QList<Slot> spostati;
        for (const QByteArray& c : corpi)
            spostati << Slot{c, FlagCancellata, -1};
        ti.pagine += impagina(r, spostati, 0);
        ti.definizione = prossima++;
        ti.primaDati = prossima;
        prossima += quint32(ti.pagine.size());
        // Each stub points at its body: row number in the first byte, page in the next three.
        int corpo = 0;
        QHash<int, quint32> dove;
        for (int p = pagineRighe; p < ti.pagine.size(); ++p)
            for (int s = 0; s < ti.pagine[p].size(); ++s)
                dove.insert(corpo++, ((ti.primaDati + quint32(p)) << 8) | quint32(s));
        for (int p = 0; p < pagineRighe; ++p)
            for (Slot& s : ti.pagine[p])
                if (s.corpo >= 0)
                    metti32(s.dati, 0, dove.value(s.corpo));
        tutte << ti;
    }

    auto& cat = tutte[0];
    // A system table: flags 0x80000002.
    catalogo.righe << RigaGen{{qint64(2), qint64(0), QStringLiteral("MSysObjects"), qint64(1),
                               qint64(qint32(0x80000002u)), std::monostate{}},
                              false,
                              false};
    for (int i = 1; i < tutte.size(); ++i)
        catalogo.righe << RigaGen{
            {qint64(tutte[i].definizione), qint64(0), tutte[i].tabella->nome, qint64(1), qint64(0),
             tutte[i].tabella->proprieta.isEmpty() ? ValoreGen(std::monostate{})
                                                   : ValoreGen(tutte[i].tabella->proprieta)},
            false,
            false};
    QList<Slot> righeCatalogo;
    for (int i = 0; i < catalogo.righe.size(); ++i)
        righeCatalogo << Slot{codificaRiga(r, lunghi, catalogo.colonne, catalogo.righe[i].valori, false,
                                           i > 0 && tutte[i].tabella->proprietaCircolari),
                              0, -1};
    cat.pagine = impagina(r, righeCatalogo, 0);
    if (cat.pagine.size() != 1)
        qFatal("generatore: il catalogo non sta in una pagina");

    // The usage-map pages of the tables too large for a map in the row follow the tables.
    QList<Slot> mappe;
    QList<QByteArray> fogliMappa;
    for (const TabellaImpaginata& t : tutte) {
        QList<quint32> proprie;
        for (int p = 0; p < t.pagine.size(); ++p)
            proprie << t.primaDati + quint32(p);
        if (t.tabella->mappaConPaginaAltrui)
            proprie.prepend(3);
        QByteArray propria = mappa(r, proprie, prossima + quint32(fogliMappa.size()));
        fogliMappa += pagineMappa(r, proprie);
        if (t.tabella->mappaIgnota)
            propria[0] = 0x07;
        mappe << Slot{propria, 0, -1} << Slot{mappa(r, {}), 0, -1};
    }
    const QList<PaginaDati> paginaMappe = impagina(r, mappe, 0);
    if (paginaMappe.size() != 1)
        qFatal("generatore: le mappe non stanno in una pagina");

    QByteArray file = intestazione(r);
    file += paginaDati(r, 0, paginaMappe[0]);
    for (const TabellaImpaginata& t : tutte) {
        file += definizione(r, t);
        for (const PaginaDati& p : t.pagine)
            file += paginaDati(r, t.definizione, p);
    }
    for (const QByteArray& f : fogliMappa)
        file += f;
    prima = quint32(file.size() / r.pagina);
    for (const PaginaDati& p : lunghi.pagine)
        file += paginaDati(r, ProprietarioLungo, p);
    return file;
}

} // namespace

QByteArray generaJet(Formato formato, const QList<TabellaGen>& tabelle) {
    const Regole r = regole(formato);
    // Where a memo points depends on how many pages come before the long-value pages, and
    // that number does not depend on where it points: a first pass counts them.
    quint32 prima = 0;
    componi(r, tabelle, 0, prima);
    quint32 ancora = 0;
    QByteArray file = componi(r, tabelle, prima, ancora);
    if (ancora != prima)
        qFatal("generatore: le pagine dei testi lunghi non vengono dove rimandano i loro memo");
    return file;
}

bool scriviJet(const QString& percorso, Formato formato, const QList<TabellaGen>& tabelle) {
    QFile f(percorso);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning("generatore: %s: %s", qPrintable(percorso), qPrintable(f.errorString()));
        return false;
    }
    const QByteArray dati = generaJet(formato, tabelle);
    return f.write(dati) == dati.size();
}

} // namespace offertix::prova

#include "tests/import/archiviogrande.h"

namespace offertix::prova {

using Jet::Tipo;

std::optional<double> valoreGrande(qint64 codice, int colonna) {
    const qint64 n = codice * 31 + colonna * 7;
    if (n % 13 == 0)
        return std::nullopt;
    return double(n % 100000) / 8.0; // fractions of eighths: exact in any double
}

namespace {

TabellaGen foglio(const QString& nome, const QStringList& colonne, int modelli) {
    TabellaGen t{nome, {{QStringLiteral("codice"), Tipo::Lungo}}, {}};
    for (const QString& c : colonne)
        t.colonne << ColonnaGen{c, Tipo::Doppio};
    t.righe.reserve(modelli);
    for (qint64 codice = 1; codice <= modelli; ++codice) {
        RigaGen riga;
        riga.valori << codice;
        for (int k = 1; k <= colonne.size(); ++k) {
            const auto v = valoreGrande(codice, k);
            riga.valori << (v ? ValoreGen(*v) : ValoreGen(std::monostate{}));
        }
        t.righe << riga;
    }
    return t;
}

QStringList numerate(const char* prefisso, int quante) {
    QStringList nomi;
    for (int i = 1; i <= quante; ++i)
        nomi << QLatin1String(prefisso) + QString::number(i);
    return nomi;
}

} // namespace

QList<TabellaGen> archivioGrande(int modelli) {
    QList<TabellaGen> t;
    TabellaGen modello{QStringLiteral("Modello"),
                       {{QStringLiteral("codice"), Tipo::Lungo}, {QStringLiteral("descr"), Tipo::Testo, 50}},
                       {}};
    modello.righe.reserve(modelli);
    for (qint64 codice = 1; codice <= modelli; ++codice)
        modello.righe << RigaGen{{codice, QStringLiteral("Stampo %1, cassetto a due impronte").arg(codice)}};
    t << modello;
    TabellaGen parametri = foglio(QStringLiteral("Parametri"), numerate("p", 21), 1);
    t << parametri;
    t << foglio(QStringLiteral("Costi"), numerate("v", 5), modelli);
    t << foglio(QStringLiteral("Lavorazioni"), numerate("v", 35), modelli);
    t << foglio(QStringLiteral("Materiali"), numerate("v", 23) + numerate("p", 3), modelli);
    t << foglio(QStringLiteral("Totali"), numerate("v", 11), modelli);
    return t;
}

} // namespace offertix::prova

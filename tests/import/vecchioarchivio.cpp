#include "tests/import/vecchioarchivio.h"

namespace offertix::prova {

using Jet::Tipo;

QString descrizioneSpeciale(Formato formato) {
    return formato == Formato::Jet3 ? QStringLiteral("Ghiera da 100€ àèìòù")
                                    : QStringLiteral("Ghiera da 100€ — Ω");
}

QString descrizioneStraniera(Formato formato) {
    return formato == Formato::Jet3 ? QStringLiteral("Perno «corto»") : QStringLiteral("Ελληνικά");
}

QList<TabellaGen> vecchioArchivio(Formato formato) {
    const ValoreGen nullo = std::monostate{};
    QList<TabellaGen> t;

    TabellaGen modello{QStringLiteral("Modello"),
                       {{QStringLiteral("codice"), Tipo::Lungo},
                        {QStringLiteral("descr"), Tipo::Testo, 50},
                        {QStringLiteral("note"), Tipo::Testo, 100, false}},
                       {},
                       4};
    modello.righe << RigaGen{{qint64(3), QStringLiteral("Coperchio scatola"), nullo}}
                  << RigaGen{{qint64(1), QStringLiteral("Scatola dell'elettricista"),
                              QStringLiteral("da rivedere")},
                             true}
                  << RigaGen{{qint64(8), nullo, nullo}} << RigaGen{{qint64(2), QStringLiteral(""), nullo}}
                  << RigaGen{{qint64(99), QStringLiteral("cancellato"), nullo}, false, true}
                  << RigaGen{{qint64(5), descrizioneSpeciale(formato), nullo}}
                  << RigaGen{{qint64(4), descrizioneStraniera(formato), nullo}};
    for (int i = 10; i <= 15; ++i)
        modello.righe << RigaGen{{qint64(i), QStringLiteral("Modello %1").arg(i), nullo}};
    t << modello;

    TabellaGen parametri{QStringLiteral("Parametri"), {{QStringLiteral("codice"), Tipo::Lungo}}, {}};
    QList<ValoreGen> p1{qint64(3)}, p2{nullo, 999.0};
    const double predefiniti[] = {50,        150, 300, 14,  30,  55,  25, 17, 30, 26, 0.1 + 0.2,
                                  1.0 / 3.0, 7.8, 4,   200, 650, 850, 15, 1,  3,  35};
    for (int i = 1; i <= 21; ++i) {
        parametri.colonne << ColonnaGen{QStringLiteral("p%1").arg(i), Tipo::Doppio};
        p1 << predefiniti[i - 1];
        if (i > 1)
            p2 << nullo;
    }
    parametri.righe << RigaGen{p1} << RigaGen{p2};
    t << parametri;

    // The sheet of additional costs kept its fields' texts, written with a decimal comma;
    // the file was not closed cleanly, so its definition counts no rows.
    TabellaGen costi{QStringLiteral("Costi"), {{QStringLiteral("codice"), Tipo::Lungo}}, {}, 0, true};
    for (int i = 1; i <= 5; ++i)
        costi.colonne << ColonnaGen{QStringLiteral("v%1").arg(i), Tipo::Testo, 50};
    costi.righe << RigaGen{{qint64(3), QStringLiteral("12,5"), QStringLiteral("437,5"), QStringLiteral("5"),
                            QStringLiteral("10"), QStringLiteral("94,375")}}
                << RigaGen{{qint64(1), QStringLiteral("0,1"), QStringLiteral(""), QStringLiteral("  "), nullo,
                            QStringLiteral("-1,5E-05")}};
    t << costi;

    TabellaGen lavorazioni{QStringLiteral("Lavorazioni"), {{QStringLiteral("codice"), Tipo::Lungo}}, {}};
    QList<ValoreGen> l1{qint64(3)}, l2{qint64(1)};
    for (int i = 1; i <= 35; ++i) {
        lavorazioni.colonne << ColonnaGen{QStringLiteral("v%1").arg(i), Tipo::Doppio};
        l1 << (i == 35   ? nullo
               : i == 6  ? ValoreGen(0.1 + 0.2)
               : i == 22 ? ValoreGen(1.0 / 3.0)
                         : ValoreGen(i * 1.5));
        l2 << (i == 1 ? ValoreGen(100.0) : nullo);
    }
    lavorazioni.righe << RigaGen{l1} << RigaGen{l2};
    t << lavorazioni;

    TabellaGen materiali{QStringLiteral("Materiali"), {{QStringLiteral("codice"), Tipo::Lungo}}, {}};
    QList<ValoreGen> m1{qint64(3)}, m2{qint64(1)};
    for (int i = 1; i <= 23; ++i) {
        materiali.colonne << ColonnaGen{QStringLiteral("v%1").arg(i), Tipo::Doppio};
        m1 << ValoreGen(i + 0.25);
        m2 << nullo;
    }
    materiali.colonne << ColonnaGen{QStringLiteral("p1"), Tipo::Intero}
                      << ColonnaGen{QStringLiteral("p2"), Tipo::Intero}
                      << ColonnaGen{QStringLiteral("p3"), Tipo::Lungo};
    m1 << qint64(1) << qint64(2) << qint64(3);
    m2 << qint64(2) << nullo << qint64(1);
    materiali.righe << RigaGen{m1} << RigaGen{m2};
    t << materiali;

    // The summary's amounts in several numeric types; this file has no column v11.
    TabellaGen totali{QStringLiteral("Totali"),
                      {{QStringLiteral("codice"), Tipo::Lungo},
                       {QStringLiteral("v1"), Tipo::Valuta},
                       {QStringLiteral("v2"), Tipo::Singolo},
                       {QStringLiteral("v3"), Tipo::Byte},
                       {QStringLiteral("v4"), Tipo::Intero},
                       {QStringLiteral("v5"), Tipo::Lungo}},
                      {}};
    for (int i = 6; i <= 10; ++i)
        totali.colonne << ColonnaGen{QStringLiteral("v%1").arg(i), Tipo::Doppio};
    totali.righe << RigaGen{{qint64(3), qint64(12345678), 0.1, qint64(200), qint64(-300), qint64(100000),
                             1.0 / 3.0, 7.0, 8.5, 9.0, 10.0}}
                 << RigaGen{{qint64(0), nullo, nullo, nullo, nullo, nullo, nullo, nullo, nullo, 0.0, nullo}};
    t << totali;
    return t;
}

} // namespace offertix::prova

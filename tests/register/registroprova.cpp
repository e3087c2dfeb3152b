#include "tests/register/registroprova.h"

#include <QTest>

namespace offertix::prova {

const QList<ModelloProva>& modelli() {
    static const QList<ModelloProva> m = {
        {7, "Coperchio grande", "Ferrari S.p.A.", 1234.5, "2026-03-05T14:30:00"},
        {3, "Perché no", "Müller GmbH", std::nullopt, nullptr},
        {12, "scatola; con \"virgolette\", e virgola", nullptr, 99.25, "2025-11-20T08:00:00"},
        {20, "GHIERA 7 filetto", "Città di Castello", 10, "2026-01-01T00:00:00"},
        {107, "coperchio piccolo", nullptr, -5.5, nullptr},
    };
    return m;
}

double valore(qint32 codice, int indiceColonna) {
    return codice * 10 + indiceColonna / 4.0;
}

void riempi(ArchivioTemporaneo& db) {
    Archivio& a = db.archivio();
    for (const ModelloProva& m : modelli()) {
        QVERIFY(a.salvaModello(Modello{m.codice, QString::fromUtf8(m.descr)}));
        for (Foglio f : {Foglio::Lavorazioni, Foglio::Materiali, Foglio::Costi}) {
            Riga r;
            const QStringList colonne = Archivio::colonne(f);
            for (int i = 0; i < colonne.size(); ++i)
                r.insert(colonne[i],
                         colonne[i].startsWith(QLatin1Char('p')) ? double(i % 3 + 1) : valore(m.codice, i));
            QVERIFY(a.salvaRiga(f, m.codice, r));
        }
        if (m.totale) {
            Riga r;
            const QStringList colonne = Archivio::colonne(Foglio::Totali);
            for (int i = 0; i < colonne.size(); ++i)
                r.insert(colonne[i], valore(m.codice, i));
            r.insert(QStringLiteral("v9"), *m.totale);
            QVERIFY(a.salvaRiga(Foglio::Totali, m.codice, r));
        }
        // The confirmation moment is the one of the fixture, not the moment of the store.
        db.sql(QStringLiteral("DELETE FROM Conferme WHERE codice = ?"), {m.codice});
        if (m.confermato)
            db.sql(QStringLiteral("INSERT INTO Conferme (codice, data) VALUES (?, ?)"),
                   {m.codice, QString::fromUtf8(m.confermato)});
        if (m.cliente)
            db.sql(QStringLiteral("INSERT INTO Offerta (codice, cliente, riferimento, data, validita, note, "
                                  "dettagliato) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {m.codice, QString::fromUtf8(m.cliente), QStringLiteral("Rif. %1").arg(m.codice),
                    QStringLiteral("2026-02-01"), 30, QStringLiteral("riga uno\nriga due"), 1});
    }
}

} // namespace offertix::prova

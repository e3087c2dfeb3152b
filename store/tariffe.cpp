// Archivio's rate history and the bulk read of every model's last revision.
//
// StoriaParametri keeps, for each store of the parameter row that changes something, one row per
// changed rate, written in the store's own transaction: the history holds a change exactly when
// the row does. The last revisions are read set-wise, joined on (codice, revisione), the index
// every revisions' table has, in runs of codes: a register of 100,000 models is fifty statements,
// not 100,000 look-ups. The SQL is plain enough for either engine.

#include "store/archivio.h"
#include "store/motore.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <limits>
#include <vector>

namespace offertix {

namespace {

std::optional<double> numero(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

QVariant valore(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

// The frozen copies joined to a revision: alias, table and the columns it holds.
struct Parte {
    const char* alias;
    const char* tabella;
    QStringList colonne;
};

const QList<Parte>& parti() {
    static const QList<Parte> elenco = {
        {"l", "RevLavorazioni", Archivio::colonne(Foglio::Lavorazioni)},
        {"a", "RevMateriali", Archivio::colonne(Foglio::Materiali)},
        {"c", "RevCosti", Archivio::colonne(Foglio::Costi)},
        {"p", "RevParametri",
         [] {
             QStringList n;
             for (int i = 1; i <= NumeroParametri; ++i)
                 n << QStringLiteral("p%1").arg(i);
             return n;
         }()},
    };
    return elenco;
}

QString selezioneUltime() {
    QStringList colonne{QStringLiteral("r.codice"), QStringLiteral("r.revisione"), QStringLiteral("r.data"),
                        QStringLiteral("r.utente")};
    for (const QString& c : Archivio::colonne(Foglio::Totali))
        colonne << QStringLiteral("r.") + c;
    colonne << QStringLiteral("r.migrazione") << QStringLiteral("o.origine")
            << QStringLiteral("o.darevisione") << QStringLiteral("m.descr") << QStringLiteral("f.cliente");
    QString join;
    for (const Parte& p : parti()) {
        // The copy's revision number says whether the revision has that copy at all.
        colonne << QStringLiteral("%1.revisione").arg(QLatin1String(p.alias));
        for (const QString& c : p.colonne)
            colonne << QStringLiteral("%1.%2").arg(QLatin1String(p.alias), c);
        join += QStringLiteral(" LEFT JOIN %1 %2 ON %2.codice = r.codice AND %2.revisione = r.revisione")
                    .arg(QLatin1String(p.tabella), QLatin1String(p.alias));
    }
    return QStringLiteral("SELECT %1 FROM Revisioni r JOIN Modello m ON m.codice = r.codice "
                          "LEFT JOIN RevOrigine o ON o.codice = r.codice AND o.revisione = r.revisione "
                          "LEFT JOIN Offerta f ON f.codice = r.codice%2 "
                          "WHERE r.codice >= ? AND r.revisione = (SELECT MAX(x.revisione) FROM Revisioni x "
                          "WHERE x.codice = r.codice) ORDER BY r.codice LIMIT ?")
        .arg(colonne.join(QStringLiteral(", ")), join);
}

// One row of the bulk read: the revision, the model's description and customer, its copies.
UltimaRevisione ultimaDa(const QSqlQuery& q, const QStringList& importi, int dopoImporti) {
    UltimaRevisione u;
    Revisione& r = u.copia.revisione;
    r.codice = q.value(0).toInt();
    r.numero = q.value(1).toInt();
    r.data = q.value(2).toString();
    r.utente = q.value(3).toString();
    for (int i = 0; i < importi.size(); ++i)
        r.importi.insert(importi[i], numero(q.value(4 + i)));
    r.migrazione = q.value(dopoImporti).toInt() != 0;
    const int origine = q.value(dopoImporti + 1).toInt();
    if (origine == int(OrigineRevisione::PreventivoRapido))
        r.origine = OrigineRevisione::PreventivoRapido;
    else if (origine == int(OrigineRevisione::Riprezzo)) {
        r.origine = OrigineRevisione::Riprezzo;
        r.daRevisione = q.value(dopoImporti + 2).toInt();
    }
    u.descr = q.value(dopoImporti + 3).toString();
    u.cliente = q.value(dopoImporti + 4).toString();
    int colonna = dopoImporti + 5;
    for (const Parte& p : parti()) {
        const bool presente = !q.value(colonna++).isNull();
        if (p.alias[0] == 'p') {
            if (presente) {
                RigaParametri parametri;
                for (int i = 0; i < NumeroParametri; ++i)
                    parametri.p[size_t(i)] = numero(q.value(colonna + i));
                u.copia.parametri = parametri;
            }
        } else if (presente) {
            Riga copia;
            for (int i = 0; i < p.colonne.size(); ++i)
                copia.insert(p.colonne[i], numero(q.value(colonna + i)));
            (p.alias[0] == 'l'   ? u.copia.lavorazioni
             : p.alias[0] == 'a' ? u.copia.materiali
                                 : u.copia.costi) = std::move(copia);
        }
        colonna += int(p.colonne.size());
    }
    return u;
}

} // namespace

Esito<void> Archivio::registraStoria(const RigaParametri& dopo) {
    const QSqlDatabase db = QSqlDatabase::database(m_connessione, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A statement of its own, not the one leggiParametri keeps: when that one was first prepared
    // here, inside the store's transaction, a server connection lost later failed the parameter
    // reads after the reconnection as well.
    QStringList colonne;
    for (int i = 1; i <= NumeroParametri; ++i)
        colonne << QStringLiteral("p%1").arg(i);
    if (!q.exec(QStringLiteral("SELECT %1 FROM Parametri ORDER BY %2 LIMIT 1")
                    .arg(colonne.join(QStringLiteral(", ")), m_motore->ordine())))
        return errore(q);
    std::optional<RigaParametri> prima;
    if (q.next()) {
        prima.emplace();
        for (int i = 0; i < NumeroParametri; ++i)
            prima->p[size_t(i)] = numero(q.value(i));
    } else if (q.lastError().isValid()) {
        return errore(q);
    }
    q.finish();
    QList<int> cambiate;
    for (int i = 0; i < NumeroParametri; ++i) {
        const std::optional<double> vecchio = prima ? prima->p[size_t(i)] : std::nullopt;
        if (vecchio != dopo.p[size_t(i)])
            cambiate << i;
    }
    if (cambiate.isEmpty())
        return {};
    // Under the lock the store of the parameter row holds: no other program takes the number.
    if (!q.exec(QStringLiteral("SELECT MAX(modifica) FROM StoriaParametri")) || !q.next())
        return errore(q);
    const int modifica = q.value(0).isNull() ? 1 : q.value(0).toInt() + 1;
    q.finish();
    const QString data = QDateTime::currentDateTime().toString(Qt::ISODate);
    const QString utente = utenteRevisione();
    if (!q.prepare(QStringLiteral("INSERT INTO StoriaParametri (modifica, data, utente, parametro, vecchio, "
                                  "nuovo) VALUES (?, ?, ?, ?, ?, ?)")))
        return errore(q);
    for (const int i : cambiate) {
        q.addBindValue(modifica);
        q.addBindValue(data);
        q.addBindValue(utente);
        q.addBindValue(i + 1);
        q.addBindValue(valore(prima ? prima->p[size_t(i)] : std::nullopt));
        q.addBindValue(valore(dopo.p[size_t(i)]));
        if (!q.exec())
            return errore(q);
    }
    return {};
}

Esito<QList<CambioTariffa>> Archivio::storiaTariffe() const {
    QSqlQuery q(QSqlDatabase::database(m_connessione, false));
    q.setForwardOnly(true);
    if (!q.exec(
            QStringLiteral("SELECT modifica, data, utente, parametro, vecchio, nuovo FROM StoriaParametri "
                           "ORDER BY modifica, parametro")))
        return errore(q);
    QList<CambioTariffa> storia;
    while (q.next())
        storia.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
                       numero(q.value(4)), numero(q.value(5))});
    if (q.lastError().isValid())
        return errore(q);
    return storia;
}

Esito<void> Archivio::scorriUltimeRevisioni(const std::function<bool(const UltimaRevisione&)>& riga) const {
    // Revisions the opening may still have to migrate are there first.
    attendiVerifica();
    QSqlQuery q(QSqlDatabase::database(m_connessione, false));
    q.setForwardOnly(true);
    if (!q.prepare(selezioneUltime()))
        return errore(q);
    const QStringList importi = colonne(Foglio::Totali);
    const int dopoImporti = 4 + int(importi.size());
    // In runs of codes, each read whole before riga sees any of it: riga may reach the register
    // meanwhile (a window that paints its rows as they come), which a server's connection refuses
    // while a result is still being read.
    constexpr int Blocco = 2000;
    qint32 da = std::numeric_limits<qint32>::min();
    std::vector<UltimaRevisione> blocco;
    blocco.reserve(Blocco);
    for (;;) {
        q.addBindValue(da);
        q.addBindValue(Blocco);
        if (!q.exec())
            return errore(q);
        blocco.clear();
        while (q.next())
            blocco.push_back(ultimaDa(q, importi, dopoImporti));
        if (q.lastError().isValid())
            return errore(q);
        q.finish();
        for (const UltimaRevisione& u : blocco)
            if (!riga(u))
                return {};
        if (int(blocco.size()) < Blocco)
            return {};
        const qint32 ultimo = blocco.back().copia.revisione.codice;
        if (ultimo == std::numeric_limits<qint32>::max())
            return {};
        da = ultimo + 1;
    }
}

} // namespace offertix

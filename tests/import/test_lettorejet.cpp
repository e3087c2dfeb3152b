// Reading a Jet file: every value as stored (NULL apart from an empty text, doubles exact,
// texts as Unicode, memos whole over any number of pages), rows in their stored order, the
// catalog read once, what cannot be decoded marked so.

#include "import/lettorejet.h"
#include "tests/import/archiviogrande.h"
#include "tests/import/generatorejet.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace offertix;
using namespace offertix::prova;
using Jet::Tipo;
using Jet::Valore;

Q_DECLARE_METATYPE(offertix::prova::Formato)

namespace {

QString descrivi(const Valore& v) {
    switch (v.genere) {
    case Valore::Genere::Nullo:
        return QStringLiteral("NULL");
    case Valore::Genere::Intero:
        return QString::number(v.intero);
    case Valore::Genere::Reale:
        return QString::number(v.reale, 'g', 17);
    case Valore::Genere::Testo:
        return QLatin1Char('"') + v.testo + QLatin1Char('"');
    case Valore::Genere::Illeggibile:
        return QStringLiteral("illeggibile: ") + v.testo;
    }
    return {};
}

void confronta(const QList<Valore>& letti, const QList<Valore>& attesi) {
    QCOMPARE(letti.size(), attesi.size());
    for (int i = 0; i < attesi.size(); ++i)
        QVERIFY2(letti[i] == attesi[i], qPrintable(QStringLiteral("valore %1: %2 invece di %3")
                                                       .arg(i)
                                                       .arg(descrivi(letti[i]), descrivi(attesi[i]))));
}

Esito<Jet::Database> generaELeggi(const QTemporaryDir& cartella, Formato formato,
                                  const QList<TabellaGen>& tabelle, const QStringList& nomi) {
    const QString percorso = cartella.filePath(QStringLiteral("prova.mdb"));
    if (!scriviJet(percorso, formato, tabelle))
        return Errore{QStringLiteral("generazione fallita")};
    return LettoreJet::leggi(percorso, nomi);
}

const Jet::Tabella* tabella(const Jet::Database& db, const QString& nome) {
    for (const Jet::Tabella& t : db.tabelle)
        if (t.nome == nome)
            return &t;
    return nullptr;
}

} // namespace

class TestLettoreJet : public QObject {
    Q_OBJECT

private slots:
    void valoriComeSalvati_data();
    void valoriComeSalvati();
    void ordineSalvato_data();
    void ordineSalvato();
    void fileGrande_data();
    void fileGrande();
    void rigaLungaJet3();
    void testiLunghi_data();
    void testiLunghi();
    void testoLungoInterrotto_data();
    void testoLungoInterrotto();
    void campiCalcolati();
    void codificaJet3_data();
    void codificaJet3();
    void piuTabelleUnCatalogo();
    void nonEAccess_data();
    void nonEAccess();
    void passaggioFraProcessi();
    void datiTroncati();
    void lettiRigaPerRiga();
};

void TestLettoreJet::valoriComeSalvati_data() {
    QTest::addColumn<Formato>("formato");
    QTest::addColumn<QString>("testoSpeciale"); // what the file's code page can hold
    QTest::newRow("Jet 3") << Formato::Jet3 << QStringLiteral("Ghiera da 100€ àèìòù");
    QTest::newRow("Jet 4") << Formato::Jet4 << QStringLiteral("Ghiera Ω 100€ àèìòù");
    QTest::newRow("ACE") << Formato::Ace << QStringLiteral("Ελληνικά €");
    // Bytes Windows-1252 leaves undefined, kept by Windows as the control characters of the
    // same value.
    QTest::newRow("Jet 3, byte non definiti")
        << Formato::Jet3 << QStringLiteral("a\u0081b\u008Dc\u008Fd\u0090e\u009Df");
    // Outside the Basic Multilingual Plane: surrogate pairs, in Jet 4 also between compressed
    // parts (no unit of these has a low byte of 0, which would forbid compressing the text).
    QTest::newRow("Jet 4, fuori dal piano base") << Formato::Jet4 << QStringLiteral("a🙂a chiave 𝄞 €");
    QTest::newRow("ACE, fuori dal piano base") << Formato::Ace << QStringLiteral("😀");
}

void TestLettoreJet::valoriComeSalvati() {
    QFETCH(Formato, formato);
    QFETCH(QString, testoSpeciale);
    const QList<ColonnaGen> colonne = {
        {QStringLiteral("codice"), Tipo::Lungo},
        {QStringLiteral("corto"), Tipo::Byte},
        {QStringLiteral("intero"), Tipo::Intero},
        {QStringLiteral("soldi"), Tipo::Valuta},
        {QStringLiteral("singolo"), Tipo::Singolo},
        {QStringLiteral("doppio"), Tipo::Doppio},
        {QStringLiteral("si"), Tipo::Booleano},
        {QStringLiteral("descr"), Tipo::Testo, 60},
        {QStringLiteral("piena"), Tipo::Testo, 60, false},
        {QStringLiteral("nota"), Tipo::Memo},
    };
    const QList<RigaGen> righe = {
        {{qint64(-2147483647 - 1), qint64(255), qint64(-32768), qint64(-1234567890123LL), 0.1, 0.1 + 0.2,
          qint64(1), QStringLiteral("Scatola dell'elettricista"), QStringLiteral("12,5"),
          QStringLiteral("nota lunga")}},
        {{qint64(7), std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}, 1.0 / 3.0,
          qint64(0), std::monostate{}, QString(QStringLiteral("")), std::monostate{}}},
        {{qint64(2147483647), qint64(0), qint64(32767), qint64(10000), -2.5, -0.0, qint64(0),
          QStringLiteral(""), testoSpeciale, testoSpeciale}},
    };
    QTemporaryDir cartella;
    const auto letto = generaELeggi(cartella, formato, {{QStringLiteral("Valori"), colonne, righe}},
                                    {QStringLiteral("valori")});
    QVERIFY2(letto.ok(), qPrintable(letto.errore()));
    QCOMPARE(letto->versione, formato == Formato::Jet3 ? 3 : 4);
    QCOMPARE(letto->tabelle.size(), 1);
    const Jet::Tabella& t = letto->tabelle.first();
    QCOMPARE(t.nome, QStringLiteral("Valori"));
    QCOMPARE(t.colonne.size(), colonne.size());
    for (int i = 0; i < colonne.size(); ++i) {
        QCOMPARE(t.colonne[i].nome, colonne[i].nome);
        QCOMPARE(t.colonne[i].tipo, quint8(colonne[i].tipo));
    }
    QCOMPARE(t.righe.size(), 3);
    confronta(t.righe[0],
              {Valore::daIntero(-2147483647 - 1), Valore::daIntero(255), Valore::daIntero(-32768),
               Valore::daIntero(-1234567890123LL), Valore::daReale(double(0.1f)), Valore::daReale(0.1 + 0.2),
               Valore::daIntero(1), Valore::daTesto(QStringLiteral("Scatola dell'elettricista")),
               Valore::daTesto(QStringLiteral("12,5")), Valore::daTesto(QStringLiteral("nota lunga"))});
    // NULL and the empty text stay apart, in fixed and variable columns alike.
    confronta(t.righe[1], {Valore::daIntero(7), Valore::nullo(), Valore::nullo(), Valore::nullo(),
                           Valore::nullo(), Valore::daReale(1.0 / 3.0), Valore::daIntero(0), Valore::nullo(),
                           Valore::daTesto(QStringLiteral("")), Valore::nullo()});
    confronta(t.righe[2], {Valore::daIntero(2147483647), Valore::daIntero(0), Valore::daIntero(32767),
                           Valore::daIntero(10000), Valore::daReale(-2.5), Valore::daReale(-0.0),
                           Valore::daIntero(0), Valore::daTesto(QStringLiteral("")),
                           Valore::daTesto(testoSpeciale), Valore::daTesto(testoSpeciale)});
    QVERIFY(t.righe[1][8].testo.isEmpty() && !t.righe[1][8].testo.isNull());
}

void TestLettoreJet::ordineSalvato_data() {
    QTest::addColumn<Formato>("formato");
    QTest::addColumn<bool>("contoAzzerato");
    QTest::addColumn<bool>("mappaIgnota");
    QTest::addColumn<bool>("paginaAltrui");
    QTest::newRow("Jet 3") << Formato::Jet3 << false << false << false;
    QTest::newRow("Jet 4") << Formato::Jet4 << false << false << false;
    QTest::newRow("Jet 3, chiuso male") << Formato::Jet3 << true << false << false;
    QTest::newRow("Jet 4, chiuso male") << Formato::Jet4 << true << false << false;
    QTest::newRow("Jet 4, mappa ignota") << Formato::Jet4 << false << true << false;
    QTest::newRow("Jet 3, pagina altrui") << Formato::Jet3 << false << false << true;
}

void TestLettoreJet::ordineSalvato() {
    QFETCH(Formato, formato);
    QFETCH(bool, contoAzzerato);
    QFETCH(bool, mappaIgnota);
    QFETCH(bool, paginaAltrui);
    TabellaGen t{QStringLiteral("Modello"),
                 {{QStringLiteral("codice"), Tipo::Lungo}, {QStringLiteral("descr"), Tipo::Testo, 50}},
                 {},
                 4,
                 contoAzzerato};
    t.mappaIgnota = mappaIgnota;
    t.mappaConPaginaAltrui = paginaAltrui;
    QList<qint64> attesi;
    for (int i = 1; i <= 14; ++i) {
        RigaGen r{{qint64(i * 10), QStringLiteral("Modello %1").arg(i)}};
        r.cresciuta = i == 2 || i == 9;   // bodies on a page after all the others
        r.cancellata = i == 5 || i == 12; // gone
        if (!r.cancellata)
            attesi << i * 10;
        t.righe << r;
    }
    QTemporaryDir cartella;
    const auto letto = generaELeggi(cartella, formato, {t}, {QStringLiteral("Modello")});
    QVERIFY2(letto.ok(), qPrintable(letto.errore()));
    const Jet::Tabella& tab = letto->tabelle.first();
    QList<qint64> codici;
    for (const auto& riga : tab.righe) {
        codici << riga[0].intero;
        QCOMPARE(riga[1].testo, QStringLiteral("Modello %1").arg(riga[0].intero / 10));
    }
    QCOMPARE(codici, attesi);
    QCOMPARE(tab.righeDichiarate, contoAzzerato ? 0 : 12);
}

void TestLettoreJet::fileGrande_data() {
    QTest::addColumn<Formato>("formato");
    QTest::newRow("Jet 3") << Formato::Jet3;
    QTest::newRow("Jet 4") << Formato::Jet4;
}

// Past the pages a usage map in the row can name, the tables' maps refer to usage-map pages:
// every row is still found, in order.
void TestLettoreJet::fileGrande() {
    QFETCH(Formato, formato);
    const int modelli = 4000;
    const QList<TabellaGen> tabelle = archivioGrande(modelli);
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("grande.mdb"));
    QVERIFY(scriviJet(percorso, formato, tabelle));
    const qint64 pagina = formato == Formato::Jet3 ? 2048 : 4096;
    const qint64 inLinea = formato == Formato::Jet3 ? 1024 : 512;
    QVERIFY2(QFileInfo(percorso).size() > inLinea * pagina, "il file non va oltre la mappa nella riga");
    const auto letto = LettoreJet::leggi(
        percorso, {QStringLiteral("Modello"), QStringLiteral("Lavorazioni"), QStringLiteral("Totali")});
    QVERIFY2(letto.ok(), qPrintable(letto.errore()));
    QCOMPARE(letto->tabelle.size(), 3);
    QCOMPARE(letto->altreTabelle.size(), 3);
    for (const Jet::Tabella& t : letto->tabelle) {
        QCOMPARE(t.righe.size(), qsizetype(modelli));
        for (qsizetype n = 0; n < t.righe.size(); ++n) {
            const QList<Valore>& riga = t.righe[n];
            QCOMPARE(riga[0].intero, qint64(n + 1));
            if (t.nome == QLatin1String("Modello")) {
                QCOMPARE(riga[1].testo, QStringLiteral("Stampo %1, cassetto a due impronte").arg(n + 1));
                continue;
            }
            QCOMPARE(riga.size(), t.nome == QLatin1String("Totali") ? 12 : 36);
            for (int k = 1; k < riga.size(); ++k) {
                const auto atteso = valoreGrande(n + 1, k);
                if (atteso)
                    QCOMPARE(riga[k].reale, *atteso);
                else
                    QCOMPARE(riga[k].genere, Valore::Genere::Nullo);
            }
        }
    }
}

void TestLettoreJet::rigaLungaJet3() {
    // 35 texts of 17 characters: offsets beyond 256 bytes go through the jump table.
    QList<ColonnaGen> colonne = {{QStringLiteral("codice"), Tipo::Lungo}};
    QList<ValoreGen> valori = {qint64(12)};
    QList<Valore> attesi = {Valore::daIntero(12)};
    for (int i = 1; i <= 35; ++i) {
        colonne << ColonnaGen{QStringLiteral("v%1").arg(i), Tipo::Testo, 50};
        const QString testo =
            i == 20 ? QString() : QStringLiteral("0,3333333333333%1").arg(i, 2, 10, QLatin1Char('0'));
        valori << (testo.isNull() ? ValoreGen(std::monostate{}) : ValoreGen(testo));
        attesi << (testo.isNull() ? Valore::nullo() : Valore::daTesto(testo));
    }
    QTemporaryDir cartella;
    const auto letto = generaELeggi(cartella, Formato::Jet3,
                                    {{QStringLiteral("Lavorazioni"), colonne, {{valori}, {valori}}}},
                                    {QStringLiteral("Lavorazioni")});
    QVERIFY2(letto.ok(), qPrintable(letto.errore()));
    QCOMPARE(letto->tabelle.first().righe.size(), 2);
    confronta(letto->tabelle.first().righe[1], attesi);
}

namespace {

// A text of about n characters made of the line repeated, numbered so that a piece read twice
// or left out shows.
QString ripetuto(const QString& riga, int n) {
    QString testo;
    for (int i = 0; testo.size() < n; ++i)
        testo += riga.arg(i);
    return testo;
}

TabellaGen appunti(const QList<QString>& note) {
    TabellaGen t{QStringLiteral("Appunti"),
                 {{QStringLiteral("codice"), Tipo::Lungo}, {QStringLiteral("nota"), Tipo::Memo}},
                 {}};
    for (int i = 0; i < note.size(); ++i)
        t.righe << RigaGen{{qint64(i + 1), note[i]}};
    return t;
}

} // namespace

void TestLettoreJet::testiLunghi_data() {
    QTest::addColumn<Formato>("formato");
    QTest::addColumn<QString>("nota");
    const QString latina = QStringLiteral("Riga %1 del capitolato: stampo a due cavità.\n");
    // 40,000 characters: over ten long-value pages in every format, far past libmdb's 16 KB.
    QTest::newRow("Jet 3, catena") << Formato::Jet3 << ripetuto(latina + QStringLiteral("àè€"), 40000);
    QTest::newRow("Jet 3, una pagina") << Formato::Jet3 << ripetuto(latina, 1500);
    QTest::newRow("Jet 4, catena compressa") << Formato::Jet4 << ripetuto(latina, 40000);
    QTest::newRow("Jet 4, catena con parti piene")
        << Formato::Jet4 << ripetuto(latina + QStringLiteral("€ Ω"), 40000);
    QTest::newRow("Jet 4, una pagina") << Formato::Jet4 << ripetuto(latina, 3000);
    // Full UTF-16, the pairs of the emoji falling across the pieces of the chain.
    QTest::newRow("ACE, catena fuori dal piano base")
        << Formato::Ace << ripetuto(QStringLiteral("😀 %1 ∑"), 40000);
}

void TestLettoreJet::testiLunghi() {
    QFETCH(Formato, formato);
    QFETCH(QString, nota);
    const QString breve = QStringLiteral("nota breve");
    QTemporaryDir cartella;
    const auto letto =
        generaELeggi(cartella, formato, {appunti({breve, nota, breve})}, {QStringLiteral("Appunti")});
    QVERIFY2(letto.ok(), qPrintable(letto.errore()));
    const Jet::Tabella& t = letto->tabelle.first();
    QCOMPARE(t.righe.size(), 3);
    QCOMPARE(t.righe[1][1].genere, Valore::Genere::Testo);
    QCOMPARE(t.righe[1][1].testo.size(), nota.size());
    QCOMPARE(t.righe[1][1].testo, nota);
    // The rows around it are read from their own page, not from a long-value page.
    QCOMPARE(t.righe[0][1].testo, breve);
    QCOMPARE(t.righe[2][1].testo, breve);
    QCOMPARE(t.righe[2][0].intero, 3);
}

void TestLettoreJet::testoLungoInterrotto_data() {
    QTest::addColumn<Formato>("formato");
    QTest::addColumn<int>("caratteri");
    QTest::newRow("Jet 3, catena") << Formato::Jet3 << 40000;
    QTest::newRow("Jet 4, catena") << Formato::Jet4 << 40000;
    QTest::newRow("Jet 4, una pagina") << Formato::Jet4 << 3000;
}

void TestLettoreJet::testoLungoInterrotto() {
    // The last long-value page is missing: the memo cannot be read whole, so the reading
    // fails naming where, rather than giving back a shortened text.
    QFETCH(Formato, formato);
    QFETCH(int, caratteri);
    const int pagina = formato == Formato::Jet3 ? 2048 : 4096;
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("tagliato.mdb"));
    const QByteArray intero =
        generaJet(formato, {appunti({QStringLiteral("breve"),
                                     ripetuto(QStringLiteral("Riga %1 del capitolato.\n"), caratteri)})});
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(intero.left(intero.size() - pagina));
    f.close();
    const auto letto = LettoreJet::leggi(percorso, {QStringLiteral("Appunti")});
    QVERIFY(!letto.ok());
    QVERIFY2(letto.errore().contains(QStringLiteral("Appunti")) &&
                 letto.errore().contains(QStringLiteral("nota")) &&
                 letto.errore().contains(QStringLiteral("testo lungo")),
             qPrintable(letto.errore()));
}

void TestLettoreJet::campiCalcolati() {
    // Access 2010's calculated fields wrap their values in bytes of their own: each one is
    // marked unreadable (NULL stays NULL), the plain columns beside them read as ever.
    const QList<ColonnaGen> colonne = {
        {QStringLiteral("codice"), Tipo::Lungo},
        {QStringLiteral("prezzo"), Tipo::Doppio},
        {QStringLiteral("totale"), Tipo::Doppio, 50, true, true},
        {QStringLiteral("pezzi"), Tipo::Lungo, 50, true, true},
        {QStringLiteral("etichetta"), Tipo::Testo, 50, true, true},
        {QStringLiteral("descr"), Tipo::Testo, 50},
    };
    const QList<RigaGen> righe = {
        {{qint64(1), 12.5, 25.0, qint64(2), QStringLiteral("Ghiera 12,5"), QStringLiteral("Ghiera")}},
        {{qint64(2), 3.0, std::monostate{}, std::monostate{}, std::monostate{}, QStringLiteral("Vite")}},
    };
    QTemporaryDir cartella;
    const auto letto = generaELeggi(cartella, Formato::Ace2010, {{QStringLiteral("Costi"), colonne, righe}},
                                    {QStringLiteral("Costi")});
    QVERIFY2(letto.ok(), qPrintable(letto.errore()));
    const Jet::Tabella& t = letto->tabelle.first();
    QCOMPARE(t.righe.size(), 2);
    const QList<Valore>& prima = t.righe[0];
    QCOMPARE(prima[0], Valore::daIntero(1));
    QCOMPARE(prima[1], Valore::daReale(12.5));
    for (int c : {2, 3, 4})
        QVERIFY2(prima[c].genere == Valore::Genere::Illeggibile,
                 qPrintable(QStringLiteral("%1: %2").arg(colonne[c].nome, descrivi(prima[c]))));
    QVERIFY2(prima[2].testo.contains(QStringLiteral("calcolato")), qPrintable(prima[2].testo));
    QCOMPARE(prima[5], Valore::daTesto(QStringLiteral("Ghiera")));
    confronta(t.righe[1], {Valore::daIntero(2), Valore::daReale(3.0), Valore::nullo(), Valore::nullo(),
                           Valore::nullo(), Valore::daTesto(QStringLiteral("Vite"))});
}

void TestLettoreJet::codificaJet3_data() {
    QTest::addColumn<QByteArray>("codifica");
    QTest::addColumn<QString>("atteso"); // "à" as Windows-1252 writes it, read in the code page named
    QTest::newRow("predefinita") << QByteArray() << QStringLiteral("à");
    QTest::newRow("DOS") << QByteArray("CP850") << QStringLiteral("Ó");
    QTest::newRow("sconosciuta") << QByteArray("nessuna-codifica") << QString();
}

void TestLettoreJet::codificaJet3() {
    // An Access 97 file does not say its code page: the user can name it, and one nobody knows
    // stops the reading instead of guessing.
    QFETCH(QByteArray, codifica);
    QFETCH(QString, atteso);
    const QByteArray prima = qgetenv("MDB_JET3_CHARSET");
    if (codifica.isEmpty())
        qunsetenv("MDB_JET3_CHARSET");
    else
        qputenv("MDB_JET3_CHARSET", codifica);
    QTemporaryDir cartella;
    const auto letto =
        generaELeggi(cartella, Formato::Jet3,
                     {{QStringLiteral("Modello"),
                       {{QStringLiteral("codice"), Tipo::Lungo}, {QStringLiteral("descr"), Tipo::Testo}},
                       {{{qint64(1), QStringLiteral("à")}}}}},
                     {QStringLiteral("Modello")});
    qputenv("MDB_JET3_CHARSET", prima);
    if (atteso.isNull()) {
        QVERIFY(!letto.ok());
        QVERIFY2(letto.errore().contains(QStringLiteral("nessuna-codifica")), qPrintable(letto.errore()));
        return;
    }
    QVERIFY2(letto.ok(), qPrintable(letto.errore()));
    QCOMPARE(letto->tabelle.first().righe.first()[1], Valore::daTesto(atteso));
}

void TestLettoreJet::piuTabelleUnCatalogo() {
    QList<TabellaGen> tabelle;
    for (const QString& nome : {QStringLiteral("Modello"), QStringLiteral("Appunti"), QStringLiteral("COSTI"),
                                QStringLiteral("Totali")}) {
        TabellaGen t{nome, {{QStringLiteral("codice"), Tipo::Lungo}}, {}};
        for (int i = 0; i < nome.size(); ++i)
            t.righe << RigaGen{{qint64(i)}};
        tabelle << t;
    }
    QTemporaryDir cartella;
    const auto letto =
        generaELeggi(cartella, Formato::Jet4, tabelle,
                     {QStringLiteral("Modello"), QStringLiteral("Costi"), QStringLiteral("Totali")});
    QVERIFY2(letto.ok(), qPrintable(letto.errore()));
    QCOMPARE(letto->tabelle.size(), 3);
    for (const QString& nome :
         {QStringLiteral("Modello"), QStringLiteral("COSTI"), QStringLiteral("Totali")}) {
        const Jet::Tabella* t = tabella(*letto, nome);
        QVERIFY2(t, qPrintable(nome));
        QCOMPARE(t->righe.size(), nome.size());
        QCOMPARE(t->righe.last().first().intero, nome.size() - 1);
    }
    // The catalog itself is a system table: neither read nor listed.
    QCOMPARE(letto->altreTabelle, QStringList{QStringLiteral("Appunti")});
}

void TestLettoreJet::nonEAccess_data() {
    QTest::addColumn<QByteArray>("contenuto");
    QTest::newRow("vuoto") << QByteArray();
    QTest::newRow("sqlite") << QByteArray("SQLite format 3\0", 16) + QByteArray(200, '\0');
    QTest::newRow("solo intestazione") << QByteArray("\0\1\0\0Standard Jet DB\0", 20) + QByteArray(100, '\0');
}

void TestLettoreJet::nonEAccess() {
    QFETCH(QByteArray, contenuto);
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("altro.mdb"));
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contenuto);
    f.close();
    const auto letto = LettoreJet::leggi(percorso, {QStringLiteral("Modello")});
    QVERIFY(!letto.ok());
    QVERIFY(!letto.errore().isEmpty());
}

void TestLettoreJet::passaggioFraProcessi() {
    Jet::Database db;
    db.versione = 3;
    db.altreTabelle = {QStringLiteral("Appunti")};
    Jet::Tabella t{
        QStringLiteral("Modello"),
        {{QStringLiteral("codice"), quint8(Tipo::Lungo)}, {QStringLiteral("descr"), quint8(Tipo::Testo)}},
        {{Valore::daIntero(1), Valore::daTesto(QStringLiteral(""))},
         {Valore::daReale(0.1 + 0.2), Valore::nullo()},
         {Valore::daReale(-0.0), Valore::illeggibile(QStringLiteral("OLE"))}},
        0};
    db.tabelle << t;
    const auto ritorno = Jet::deserializza(Jet::serializza(db));
    QVERIFY2(ritorno.ok(), qPrintable(ritorno.errore()));
    QCOMPARE(ritorno->versione, 3);
    QCOMPARE(ritorno->altreTabelle, db.altreTabelle);
    QCOMPARE(ritorno->tabelle.size(), 1);
    QCOMPARE(ritorno->tabelle[0].nome, t.nome);
    QCOMPARE(ritorno->tabelle[0].righe.size(), 3);
    for (int r = 0; r < 3; ++r)
        confronta(ritorno->tabelle[0].righe[r], t.righe[r]);
    QVERIFY(!ritorno->tabelle[0].righe[0][1].testo.isNull());
}

void TestLettoreJet::datiTroncati() {
    Jet::Database db;
    db.tabelle << Jet::Tabella{QStringLiteral("Modello"),
                               {{QStringLiteral("codice"), quint8(Tipo::Lungo)}},
                               {{Valore::daIntero(1)}, {Valore::daIntero(2)}},
                               2};
    const QByteArray byte = Jet::serializza(db);
    QVERIFY(Jet::deserializza(byte).ok());
    QVERIFY(!Jet::deserializza(byte.left(byte.size() - 3)).ok());
    QVERIFY(!Jet::deserializza(byte + "x").ok());
    QVERIFY(!Jet::deserializza(QByteArray("garbage")).ok());
}

// Written as read and read back a row at a time: byte for byte what serializza writes, every
// row again on a second reading, and a stream cut short or overlong refused when opened.
void TestLettoreJet::lettiRigaPerRiga() {
    QTemporaryDir cartella;
    const QString mdb = cartella.filePath(QStringLiteral("vecchio.mdb"));
    QList<TabellaGen> tabelle = archivioGrande(30);
    tabelle << TabellaGen{QStringLiteral("Appunti"), {{QStringLiteral("testo"), Tipo::Testo}}, {}};
    QVERIFY(scriviJet(mdb, Formato::Jet4, tabelle));
    const QStringList nomi{QStringLiteral("Totali"), QStringLiteral("Modello"), QStringLiteral("Manca")};
    const auto intero = LettoreJet::leggi(mdb, nomi);
    QVERIFY2(intero.ok(), qPrintable(intero.errore()));
    QFile flusso(cartella.filePath(QStringLiteral("letto.bin")));
    QVERIFY(flusso.open(QIODevice::ReadWrite));
    const auto scritto = LettoreJet::leggiIn(mdb, nomi, flusso);
    QVERIFY2(scritto.ok(), qPrintable(scritto.errore()));
    QVERIFY(flusso.flush());
    QVERIFY(flusso.seek(0));
    const QByteArray byte = flusso.readAll();
    QCOMPARE(byte, Jet::serializza(*intero));

    const auto sorgente = Jet::SorgenteFlusso::apri(flusso);
    QVERIFY2(sorgente.ok(), qPrintable(sorgente.errore()));
    QCOMPARE((*sorgente)->versione(), 4);
    QCOMPARE((*sorgente)->altreTabelle(), intero->altreTabelle);
    QCOMPARE((*sorgente)->tabelle().size(), intero->tabelle.size());
    for (int volta = 0; volta < 2; ++volta) {
        for (qsizetype i = intero->tabelle.size() - 1; i >= 0; --i) { // in any order, any number of times
            const Jet::Tabella& atteso = intero->tabelle[i];
            QCOMPARE((*sorgente)->tabelle()[i].nome, atteso.nome);
            QCOMPARE((*sorgente)->numeroRighe(i), qint64(atteso.righe.size()));
            qsizetype n = 0;
            const auto lette = (*sorgente)->righe(i, [&](const QList<Valore>& riga) {
                if (n < atteso.righe.size())
                    confronta(riga, atteso.righe[n]);
                ++n;
            });
            QVERIFY(lette.ok());
            QCOMPARE(n, atteso.righe.size());
        }
    }

    for (const QByteArray& guasto : {byte.left(byte.size() - 3), byte + "x", QByteArray("garbage")}) {
        QFile f(cartella.filePath(QStringLiteral("guasto.bin")));
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(f.write(guasto), guasto.size());
        QVERIFY(!Jet::SorgenteFlusso::apri(f).ok());
    }
}

QTEST_GUILESS_MAIN(TestLettoreJet)
#include "test_lettorejet.moc"

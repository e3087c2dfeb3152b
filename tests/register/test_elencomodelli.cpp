// The register's table model: what the search keeps (every word, case and accents ignored, a
// code typed as a number), the order of every column, and what a row shows.

#include "register/elencomodelli.h"
#include "tests/register/registroprova.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/locali.h"

#include <QTest>

using namespace offertix;

namespace {

QList<qint32> mostrati(const ElencoModelli& m) {
    return m.codiciMostrati();
}

} // namespace

class TestElencoModelli : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale::c()); }
    void initTestCase();
    void filtro_data();
    void filtro();
    void filtroPassoPasso();
    void ordinamento_data();
    void ordinamento();
    void ordineEFiltroInsieme();
    void riga_data();
    void riga();
    void semplifica_data();
    void semplifica();
    void registroVuotoEIlleggibile();
    void accantoAlModelloGiusto_data();
    void accantoAlModelloGiusto();
    void testiInOgniForma_data();
    void testiInOgniForma();
    void confermatoInOgniForma_data();
    void confermatoInOgniForma();
    void righePiuLarghe_data();
    void righePiuLarghe();

private:
    std::unique_ptr<ArchivioTemporaneo> m_db;
};

void TestElencoModelli::initTestCase() {
    m_db = std::make_unique<ArchivioTemporaneo>();
    prova::riempi(*m_db);
}

void TestElencoModelli::filtro_data() {
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QList<qint32>>("attesi");
    QTest::newRow("vuoto: tutti in ordine di tabella") << QString() << QList<qint32>{7, 3, 12, 20, 107};
    QTest::newRow("soli spazi") << QStringLiteral("   ") << QList<qint32>{7, 3, 12, 20, 107};
    QTest::newRow("maiuscole ignorate") << QStringLiteral("coperchio") << QList<qint32>{7, 107};
    QTest::newRow("testo maiuscolo") << QStringLiteral("COPERCHIO") << QList<qint32>{7, 107};
    QTest::newRow("descrizione maiuscola") << QStringLiteral("ghiera") << QList<qint32>{20};
    QTest::newRow("accento nel registro") << QStringLiteral("perche") << QList<qint32>{3};
    QTest::newRow("accento nella ricerca") << QStringLiteral("PERCHÉ") << QList<qint32>{3};
    QTest::newRow("cliente con dieresi") << QStringLiteral("muller") << QList<qint32>{3};
    QTest::newRow("cliente con accento") << QStringLiteral("citta") << QList<qint32>{20};
    QTest::newRow("parte di parola") << QStringLiteral("RCHÉ") << QList<qint32>{3};
    QTest::newRow("più parole, ogni parola deve esserci")
        << QStringLiteral("coperchio grande") << QList<qint32>{7};
    QTest::newRow("parole in ordine inverso") << QStringLiteral("grande  Coperchio") << QList<qint32>{7};
    QTest::newRow("parola in descrizione e parola nel cliente")
        << QStringLiteral("coperchio ferrari") << QList<qint32>{7};
    QTest::newRow("una parola non c'è") << QStringLiteral("coperchio ghiera") << QList<qint32>{};
    QTest::newRow("nessuna corrispondenza") << QStringLiteral("zzz") << QList<qint32>{};
    QTest::newRow("codice") << QStringLiteral("107") << QList<qint32>{107};
    QTest::newRow("codice con zeri davanti") << QStringLiteral("0012") << QList<qint32>{12};
    // "7" is model 7's code and a word of model 20's description; 107 does not match by code.
    QTest::newRow("codice e cifra nella descrizione") << QStringLiteral("7") << QList<qint32>{7, 20};
    QTest::newRow("codice e parola") << QStringLiteral("3 no") << QList<qint32>{3};
    QTest::newRow("codice di un altro modello") << QStringLiteral("3 coperchio") << QList<qint32>{};
    QTest::newRow("segni nella descrizione") << QStringLiteral("\"virgolette\",") << QList<qint32>{12};
    QTest::newRow("codice enorme") << QStringLiteral("99999999999999999999") << QList<qint32>{};
}

void TestElencoModelli::filtro() {
    QFETCH(QString, testo);
    QFETCH(QList<qint32>, attesi);
    ElencoModelli m;
    QCOMPARE(m.carica(m_db->archivio()), std::nullopt);
    m.filtra(testo);
    QCOMPARE(mostrati(m), attesi);
    QCOMPARE(m.mostrati(), int(attesi.size()));
    QCOMPARE(m.rowCount(), int(attesi.size()));
    QCOMPARE(m.totali(), 5);
}

void TestElencoModelli::filtroPassoPasso() {
    // Typing a letter at a time narrows the list; deleting widens it again; a code typed after
    // its first digit finds the model although the first digit did not.
    ElencoModelli m;
    QVERIFY(!m.carica(m_db->archivio()));
    const QList<QPair<QString, QList<qint32>>> passi = {
        {QStringLiteral("c"), {7, 3, 12, 20, 107}},
        {QStringLiteral("co"), {7, 12, 107}},
        {QStringLiteral("cop"), {7, 107}},
        {QStringLiteral("cop pic"), {107}},
        {QStringLiteral("cop"), {7, 107}},
        {QStringLiteral("1"), {}},
        {QStringLiteral("12"), {12}},
        {QStringLiteral("120"), {}},
        {QStringLiteral("20"), {20}},
        {QString(), {7, 3, 12, 20, 107}},
    };
    for (const auto& [testo, attesi] : passi) {
        m.filtra(testo);
        QVERIFY2(mostrati(m) == attesi, qPrintable(testo));
        QCOMPARE(m.filtro(), testo);
    }
}

void TestElencoModelli::ordinamento_data() {
    QTest::addColumn<int>("colonna");
    QTest::addColumn<Qt::SortOrder>("ordine");
    QTest::addColumn<QList<qint32>>("attesi");
    const auto su = Qt::AscendingOrder, giu = Qt::DescendingOrder;
    QTest::newRow("codice come numero")
        << int(ElencoModelli::Codice) << su << QList<qint32>{3, 7, 12, 20, 107};
    QTest::newRow("codice decrescente")
        << int(ElencoModelli::Codice) << giu << QList<qint32>{107, 20, 12, 7, 3};
    // Alphabetical whatever the case and the accents.
    QTest::newRow("descrizione") << int(ElencoModelli::Descrizione) << su << QList<qint32>{7, 107, 20, 3, 12};
    QTest::newRow("descrizione decrescente")
        << int(ElencoModelli::Descrizione) << giu << QList<qint32>{12, 3, 20, 107, 7};
    // Empty customers last in both directions.
    QTest::newRow("cliente") << int(ElencoModelli::Cliente) << su << QList<qint32>{20, 7, 3, 12, 107};
    QTest::newRow("cliente decrescente")
        << int(ElencoModelli::Cliente) << giu << QList<qint32>{3, 7, 20, 12, 107};
    // Numbers as numbers (-5.5 < 10 < 99.25 < 1234.5), a model without a summary last.
    QTest::newRow("totale") << int(ElencoModelli::Totale) << su << QList<qint32>{107, 20, 12, 7, 3};
    QTest::newRow("totale decrescente")
        << int(ElencoModelli::Totale) << giu << QList<qint32>{7, 12, 20, 107, 3};
    // Dates as dates: 2025-11-20 < 2026-01-01 < 2026-03-05; never confirmed last.
    QTest::newRow("data") << int(ElencoModelli::Confermato) << su << QList<qint32>{12, 20, 7, 3, 107};
    QTest::newRow("data decrescente")
        << int(ElencoModelli::Confermato) << giu << QList<qint32>{7, 20, 12, 3, 107};
    QTest::newRow("nessuna colonna: ordine di tabella") << -1 << su << QList<qint32>{7, 3, 12, 20, 107};
}

void TestElencoModelli::ordinamento() {
    QFETCH(int, colonna);
    QFETCH(Qt::SortOrder, ordine);
    QFETCH(QList<qint32>, attesi);
    ElencoModelli m;
    QVERIFY(!m.carica(m_db->archivio()));
    m.sort(colonna, ordine);
    QCOMPARE(mostrati(m), attesi);
}

void TestElencoModelli::ordineEFiltroInsieme() {
    ElencoModelli m;
    QVERIFY(!m.carica(m_db->archivio()));
    m.filtra(QStringLiteral("coperchio"));
    m.sort(ElencoModelli::Totale, Qt::AscendingOrder);
    QCOMPARE(mostrati(m), (QList<qint32>{107, 7}));
    // A new search keeps the order; a reload keeps both.
    m.filtra(QString());
    QCOMPARE(mostrati(m), (QList<qint32>{107, 20, 12, 7, 3}));
    m.filtra(QStringLiteral("a"));
    QVERIFY(!m.carica(m_db->archivio()));
    QCOMPARE(mostrati(m), (QList<qint32>{20, 12, 7}));
    QCOMPARE(m.rigaDi(12), 1);
    QCOMPARE(m.rigaDi(3), -1);
    QCOMPARE(m.codice(0), 20);
    QCOMPARE(m.codice(5), 0);
}

void TestElencoModelli::riga_data() {
    QTest::addColumn<bool>("italiano");
    QTest::addColumn<QStringList>("primo");   // model 7
    QTest::addColumn<QStringList>("secondo"); // model 3
    QTest::newRow("C") << false
                       << QStringList{"7",
                                      "Coperchio grande",
                                      "Ferrari S.p.A.",
                                      "1234.50",
                                      QLocale::c().toString(QDateTime(QDate(2026, 3, 5), QTime(14, 30)),
                                                            QLocale::ShortFormat),
                                      ""}
                       << QStringList{"3", "Perché no", "Müller GmbH", "", "", ""};
    QTest::newRow("italiano") << true
                              << QStringList{"7",
                                             "Coperchio grande",
                                             "Ferrari S.p.A.",
                                             "1.234,50",
                                             italiano().toString(QDateTime(QDate(2026, 3, 5), QTime(14, 30)),
                                                                 QLocale::ShortFormat),
                                             ""}
                              << QStringList{"3", "Perché no", "Müller GmbH", "", "", ""};
}

void TestElencoModelli::riga() {
    QFETCH(bool, italiano);
    QFETCH(QStringList, primo);
    QFETCH(QStringList, secondo);
    QLocale::setDefault(italiano ? offertix::italiano() : QLocale::c());
    ElencoModelli m;
    QVERIFY(!m.carica(m_db->archivio()));
    QCOMPARE(m.columnCount(), 6);
    QStringList testata, a, b;
    for (int c = 0; c < m.columnCount(); ++c) {
        testata << m.headerData(c, Qt::Horizontal).toString();
        a << m.data(m.index(0, c)).toString();
        b << m.data(m.index(1, c)).toString();
    }
    QCOMPARE(testata, (QStringList{"Codice", "Descrizione", "Cliente", "Costo totale stampo", "Confermato il",
                                   "Scostamento consuntivo"}));
    QCOMPARE(a, primo);
    QCOMPARE(b, secondo);
    QCOMPARE(m.data(m.index(0, ElencoModelli::Totale), Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    QVERIFY(!m.data(m.index(99, 0)).isValid());
}

void TestElencoModelli::semplifica_data() {
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("ascii") << QStringLiteral("Coperchio GRANDE 12") << QStringLiteral("coperchio grande 12");
    QTest::newRow("accenti") << QStringLiteral("Perché È così") << QStringLiteral("perche e cosi");
    QTest::newRow("dieresi e cediglia") << QStringLiteral("Müller Façade") << QStringLiteral("muller facade");
    QTest::newRow("vuoto") << QString() << QString();
}

void TestElencoModelli::semplifica() {
    QFETCH(QString, testo);
    QFETCH(QString, atteso);
    QCOMPARE(ElencoModelli::semplifica(testo), atteso);
}

void TestElencoModelli::registroVuotoEIlleggibile() {
    OFFERTIX_SOLO_FILE(); // the failure is made in the file itself
    ArchivioTemporaneo vuoto;
    ElencoModelli m;
    QCOMPARE(m.carica(vuoto.archivio()), std::nullopt);
    QCOMPARE(m.totali(), 0);
    m.filtra(QStringLiteral("x"));
    QCOMPARE(m.mostrati(), 0);
    // A register whose table cannot be read gives the reason and an empty list.
    QVERIFY(!m.carica(m_db->archivio()));
    vuoto.sql(QStringLiteral("DROP TABLE Conferme"));
    const auto errore = m.carica(vuoto.archivio());
    QVERIFY(errore.has_value());
    QVERIFY(errore->contains(QStringLiteral("Conferme")));
    QCOMPARE(m.totali(), 0);
}

// The customers, totals and confirmations are read apart from the models and land on the
// rows of their codes, whichever order either side comes in; a value whose code has no model
// lands nowhere.
void TestElencoModelli::accantoAlModelloGiusto_data() {
    QTest::addColumn<QList<qint32>>("modelli"); // in table order
    QTest::addColumn<QList<qint32>>("accanto"); // the order the other tables' rows are written in
    QTest::newRow("codici crescenti, accanto nello stesso ordine") << QList<qint32>{1, 2, 5, 9} << QList<qint32>{1, 2, 5, 9};
    QTest::newRow("codici crescenti, accanto al contrario") << QList<qint32>{1, 2, 5, 9} << QList<qint32>{9, 5, 2, 1};
    QTest::newRow("codici sparsi") << QList<qint32>{9, 1, 5, 2} << QList<qint32>{2, 9, 1, 5};
    QTest::newRow("accanto con un codice senza modello") << QList<qint32>{2, 5} << QList<qint32>{3, 5, 2, 7};
    QTest::newRow("solo alcuni hanno qualcosa accanto") << QList<qint32>{4, 8, 6, 10} << QList<qint32>{8};
}

void TestElencoModelli::accantoAlModelloGiusto() {
    QFETCH(QList<qint32>, modelli);
    QFETCH(QList<qint32>, accanto);
    ArchivioTemporaneo db;
    for (qint32 c : modelli)
        QVERIFY(db.archivio().salvaModello(Modello{c, QStringLiteral("Modello %1").arg(c)}));
    for (qint32 c : accanto) {
        db.sql(QStringLiteral("INSERT INTO Offerta (codice, cliente) VALUES (?, ?)"),
               {c, QStringLiteral("Cliente %1").arg(c)});
        db.sql(QStringLiteral("INSERT INTO Totali (codice, v9) VALUES (?, ?)"), {c, c * 10.5});
        db.sql(QStringLiteral("INSERT INTO Conferme (codice, data) VALUES (?, ?)"),
               {c, QStringLiteral("2026-03-%1T10:00:00").arg(c, 2, 10, QLatin1Char('0'))});
    }
    ElencoModelli m;
    QVERIFY(!m.carica(db.archivio()));
    QCOMPARE(m.codiciMostrati(), modelli);
    for (int r = 0; r < modelli.size(); ++r) {
        const qint32 c = modelli[r];
        const bool ha = accanto.contains(c);
        QCOMPARE(m.data(m.index(r, ElencoModelli::Descrizione)).toString(), QStringLiteral("Modello %1").arg(c));
        QCOMPARE(m.data(m.index(r, ElencoModelli::Cliente)).toString(),
                 ha ? QStringLiteral("Cliente %1").arg(c) : QString());
        QCOMPARE(m.data(m.index(r, ElencoModelli::Totale)).toString(),
                 ha ? QLocale::c().toString(c * 10.5, 'f', 2) : QString());
        QCOMPARE(m.data(m.index(r, ElencoModelli::Confermato)).toString(),
                 ha ? QLocale::c().toString(QDateTime(QDate(2026, 3, c), QTime(10, 0)), QLocale::ShortFormat)
                    : QString());
    }
    // The customer is searched on its row.
    m.filtra(QStringLiteral("cliente"));
    QList<qint32> conCliente;
    for (qint32 c : modelli)
        if (accanto.contains(c))
            conCliente << c;
    QCOMPARE(m.codiciMostrati(), conCliente);
}

// The texts are kept a byte a character while they fit Latin-1 and two once one does not:
// whichever comes first, every row shows its own texts, the same customer named by several
// models shows on each, and sorting by customer gives the order of a plain comparison of the
// names, case ignored (empty ones last, ties in table order).
void TestElencoModelli::testiInOgniForma_data() {
    QTest::addColumn<QStringList>("descrizioni");
    QTest::addColumn<QStringList>("clienti"); // "" for none
    QTest::newRow("tutto Latin-1") << QStringList{"Ghiera Ø 40", "Perché no", "Àncora"}
                                   << QStringList{"Müller GmbH", "", "müller gmbh"};
    QTest::newRow("un testo largo dopo quelli stretti")
        << QStringList{"Ghiera", "Città", "Ghiera 日本 𝄞", "zeta"}
        << QStringList{"Rossi S.r.l.", "Rossi S.r.l.", "Bianchi", "Ωmega"};
    QTest::newRow("il primo testo è largo") << QStringList{"Stampo € 40", "Àncora", "b"}
                                            << QStringList{"Ölmann", "", "Ölmann"};
    QTest::newRow("un micro") << QStringList{"Mu", "µ-stampo", "nu"} << QStringList{"µ Srl", "àbaco", "mu"};
    QTest::newRow("lo stesso cliente più volte")
        << QStringList{"a", "b", "c", "d", "e"}
        << QStringList{"Cliente 5 S.r.l.", "Cliente 7 S.r.l.", "Cliente 5 S.r.l.", "", "cliente 5 s.r.l."};
}

void TestElencoModelli::testiInOgniForma() {
    QFETCH(QStringList, descrizioni);
    QFETCH(QStringList, clienti);
    ArchivioTemporaneo db;
    for (int i = 0; i < descrizioni.size(); ++i) {
        QVERIFY(db.archivio().salvaModello(Modello{i + 1, descrizioni[i]}));
        if (!clienti[i].isEmpty())
            db.sql(QStringLiteral("INSERT INTO Offerta (codice, cliente) VALUES (?, ?)"), {i + 1, clienti[i]});
    }
    ElencoModelli m;
    QVERIFY(!m.carica(db.archivio()));
    QCOMPARE(m.mostrati(), descrizioni.size());
    for (int r = 0; r < descrizioni.size(); ++r) {
        QCOMPARE(m.data(m.index(r, ElencoModelli::Descrizione)).toString(), descrizioni[r]);
        QCOMPARE(m.data(m.index(r, ElencoModelli::Cliente)).toString(), clienti[r]);
    }
    QList<qint32> attesi;
    for (int i = 0; i < clienti.size(); ++i)
        attesi << i + 1;
    std::stable_sort(attesi.begin(), attesi.end(), [&](qint32 a, qint32 b) {
        const QString& x = clienti[a - 1];
        const QString& y = clienti[b - 1];
        if (x.isEmpty() != y.isEmpty())
            return y.isEmpty();
        return x.compare(y, Qt::CaseInsensitive) < 0;
    });
    m.sort(ElencoModelli::Cliente, Qt::AscendingOrder);
    QCOMPARE(m.codiciMostrati(), attesi);
}

// "Confermato il" as the program stores it and as another tool may: a date alone is shown as a
// date, a moment without seconds as that moment; sorting puts a date alone before every moment
// of its day and after the day before, and what is no date at all shows empty and sorts last.
void TestElencoModelli::confermatoInOgniForma_data() {
    QTest::addColumn<bool>("italiano");
    QTest::addColumn<QString>("confermato");
    QTest::addColumn<QString>("atteso");
    for (const bool it : {false, true}) {
        const QLocale l = it ? italiano() : QLocale::c();
        const char* lingua = it ? "italiano" : "C";
        QTest::addRow("%s, del programma", lingua)
            << it << "2026-03-05T14:30:00"
            << l.toString(QDateTime(QDate(2026, 3, 5), QTime(14, 30)), QLocale::ShortFormat);
        QTest::addRow("%s, solo la data", lingua)
            << it << "2026-03-05" << l.toString(QDate(2026, 3, 5), QLocale::ShortFormat);
        QTest::addRow("%s, senza secondi", lingua)
            << it << "2026-03-05 09:05"
            << l.toString(QDateTime(QDate(2026, 3, 5), QTime(9, 5)), QLocale::ShortFormat);
        QTest::addRow("%s, con i millesimi", lingua)
            << it << "2026-03-05T14:30:00.250"
            << l.toString(QDateTime(QDate(2026, 3, 5), QTime(14, 30)), QLocale::ShortFormat);
        QTest::addRow("%s, non una data", lingua) << it << "5 marzo 2026" << QString();
        QTest::addRow("%s, ora a metà", lingua) << it << "2026-03-05T14" << QString();
    }
}

void TestElencoModelli::confermatoInOgniForma() {
    QFETCH(bool, italiano);
    QFETCH(QString, confermato);
    QFETCH(QString, atteso);
    QLocale::setDefault(italiano ? offertix::italiano() : QLocale::c());
    ArchivioTemporaneo db;
    const QList<std::pair<qint32, QString>> conferme = {{1, QStringLiteral("2026-03-05T00:00:00")},
                                                        {2, confermato},
                                                        {3, QStringLiteral("2026-03-04T23:59:59")}};
    for (const auto& [codice, data] : conferme) {
        QVERIFY(db.archivio().salvaModello(Modello{codice, QStringLiteral("Modello %1").arg(codice)}));
        db.sql(QStringLiteral("INSERT INTO Conferme (codice, data) VALUES (?, ?)"), {codice, data});
    }
    ElencoModelli m;
    QVERIFY(!m.carica(db.archivio()));
    QCOMPARE(m.data(m.index(1, ElencoModelli::Confermato)).toString(), atteso);

    m.sort(ElencoModelli::Confermato, Qt::AscendingOrder);
    const QList<qint32> ordine = m.codiciMostrati();
    if (atteso.isEmpty())
        QCOMPARE(ordine, (QList<qint32>{3, 1, 2}));
    else if (confermato.size() == 10)
        QCOMPARE(ordine, (QList<qint32>{3, 2, 1}));
    else
        QCOMPARE(ordine, (QList<qint32>{3, 1, 2}));
}

void TestElencoModelli::righePiuLarghe_data() {
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<int>("ordine"); // the column sorted by, -1 for table order
    QTest::newRow("tutti") << QString() << -1;
    QTest::newRow("tutti per totale") << QString() << int(ElencoModelli::Totale);
    QTest::newRow("filtrati") << QStringLiteral("coperchio") << -1;
    QTest::newRow("nessuno") << QStringLiteral("zzz") << -1;
}

void TestElencoModelli::righePiuLarghe() {
    // Among the rows given is, for every column, one of its longest shown texts.
    QFETCH(QString, filtro);
    QFETCH(int, ordine);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    ElencoModelli m;
    QVERIFY(!m.carica(m_db->archivio()));
    m.filtra(filtro);
    if (ordine >= 0)
        m.sort(ordine, Qt::DescendingOrder);
    const QList<int> righe = m.righePiuLarghe();
    for (const int r : righe)
        QVERIFY(r >= 0 && r < m.mostrati());
    for (int c = 0; c < ElencoModelli::NumeroColonne; ++c) {
        const auto lunghezza = [&](int r) { return m.data(m.index(r, c)).toString().size(); };
        qsizetype tutte = 0, date = 0;
        for (int r = 0; r < m.mostrati(); ++r)
            tutte = std::max(tutte, lunghezza(r));
        for (const int r : righe)
            date = std::max(date, lunghezza(r));
        QVERIFY2(date == tutte, qPrintable(m.headerData(c, Qt::Horizontal).toString()));
    }
}

QTEST_GUILESS_MAIN(TestElencoModelli)
#include "test_elencomodelli.moc"

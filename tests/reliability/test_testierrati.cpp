// Bad texts in every field of every window, in an Italian session: letters, blanks only,
// "1.000" (a group separator), numbers too large for a double, 10,000 digits, control
// characters, quotes and apostrophes with SQL around them, emoji. Each store is refused with a
// short message that names the field, the field keeps the text and has the focus, the window
// stays open and usable, nothing is stored or published. A field the calculation writes gets its
// result instead, and that is what is stored. Descriptions with apostrophes, quotes, emoji and
// 10,000 characters are stored and found back exactly.

#include "core/numeri.h"
#include "core/parametri.h"
#include "store/archivio.h"
#include "tests/support/banco.h"
#include "tests/reliability/verifiche.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <tuple>

using namespace offertix;

namespace {

QStringList testiErrati() {
    return {
        QStringLiteral("abc"),
        QStringLiteral("dieci"),
        QStringLiteral("   "),
        QStringLiteral("1.000"), // the Italian group separator: not a number here
        QStringLiteral("1.5"),
        QStringLiteral("1e400"),
        QStringLiteral("-1e400"),
        QString(10000, QLatin1Char('9')),
        QStringLiteral("\x01\x02"),
        QStringLiteral("4\x07") + QStringLiteral("5"),
        QStringLiteral("7\x7f"),
        QStringLiteral("0'; DELETE FROM Modello; --"),
        QStringLiteral("1\" OR \"1\"=\"1"),
        QStringLiteral("2' OR '1'='1"),
        QString::fromUtf8("\xF0\x9F\x99\x82"),   // 🙂
        QString::fromUtf8("12\xF0\x9F\x8C\xB8"), // 12🌸
        QStringLiteral("nan"),
        QStringLiteral("inf"),
        QStringLiteral("1,2,3"),
        QStringLiteral("-"),
    };
}

auto membri(const StatoPreventivo& s) {
    return std::tie(s.CodiceModello, s.DescrModello, s.VolGrezzoMatrice, s.VolCalcMatrice, s.VolCalcPunzone,
                    s.VolGrezzoPunzone, s.CostoTotMateriali, s.CostoLavorazione, s.CostoProgettazione,
                    s.CostoMateriali, s.CostoPortastampo, s.CostoNormalizzati, s.CostoIniezione,
                    s.CostoCarrelli, s.CostoAggiuntivi, s.CostoTrattamenti, s.TotaliValidi);
}

// The stored table of a window, and the column of a field.
std::optional<Foglio> foglio(Finestra f) {
    switch (f) {
    case Finestra::Lavorazioni:
        return Foglio::Lavorazioni;
    case Finestra::Materiali:
        return Foglio::Materiali;
    case Finestra::Costi:
        return Foglio::Costi;
    case Finestra::Calcolo:
        return Foglio::Totali;
    default:
        return std::nullopt;
    }
}

bool haCaratteriDiControllo(const QString& t) {
    for (QChar c : t)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// A fresh file with one model and the default rates.
struct Archivio1 {
    QTemporaryDir cartella;
    std::unique_ptr<Archivio> archivio;
    QString percorso() const { return cartella.filePath(QStringLiteral("Offertix.mdb")); }
    Archivio1() {
        auto a = Archivio::apri(percorso());
        if (!a)
            qFatal("%s", qPrintable(a.errore()));
        archivio = std::move(a).valore();
        if (!archivio->salvaModello({1, QStringLiteral("Stampo")}) ||
            !archivio->salvaParametri(Parametri::predefiniti()))
            qFatal("preparazione");
    }
};

int provati = 0, rifiutati = 0, sostituiti = 0, campiProvati = 0, descrizioniProvate = 0,
    descrizioniRitrovate = 0;

} // namespace

Q_DECLARE_METATYPE(Finestra)

class TestTestiErrati : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void cleanupTestCase();

    void ogniCampo_data();
    void ogniCampo();
    void descrizioni_data();
    void descrizioni();
};

void TestTestiErrati::ogniCampo_data() {
    QTest::addColumn<Finestra>("finestra");
    for (Finestra f : {Finestra::Main, Finestra::Lavorazioni, Finestra::Materiali, Finestra::Costi,
                       Finestra::Parametri, Finestra::Calcolo})
        QTest::newRow(qPrintable(nome(f))) << f;
}

void TestTestiErrati::ogniCampo() {
    QFETCH(Finestra, finestra);
    Archivio1 db;
    Banco b(*db.archivio);
    b.stato.CodiceModello = 1;
    b.stato.DescrModello = QStringLiteral("Stampo");

    // What every field holds before a bad text goes into one of them: "2" typed everywhere,
    // then what the calculation makes of it. On the main window a new code and a description.
    auto base = [&]() -> Testi {
        b.apri(finestra);
        Testi t;
        if (finestra == Finestra::Main) {
            t = {{QStringLiteral("cboCodice"), QStringLiteral("5")},
                 {QStringLiteral("cboDescr"), QStringLiteral("Nuovo")}};
        } else {
            for (const QString& c : b.campi())
                t.insert(c, QStringLiteral("2"));
        }
        b.scrivi(t);
        b.calcola();
        return b.testi();
    };
    const Testi inizio = base();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(b.messaggi.prendi(), QStringList());
    const QStringList campi = b.campi();
    QVERIFY(!campi.isEmpty());

    // A field the calculation writes: a number typed there does not survive it.
    QSet<QString> risultati;
    if (b.calcola()) {
        for (const QString& c : campi) {
            Testi t = inizio;
            t[c] = QStringLiteral("12345,5");
            b.scrivi(t);
            b.calcola();
            if (b.campo(c)->text() != t[c])
                risultati.insert(c);
        }
        QCOMPARE(b.messaggi.prendi(), QStringList());
    }

    QMap<QString, QString> nomi; // field -> how its messages name it
    for (const QString& campo : campi) {
        ++campiProvati;
        b.apri(finestra);
        for (const QString& errato : testiErrati()) {
            ++provati;
            const QString dove =
                QStringLiteral("%1, %2 = \"%3\"").arg(nome(finestra), campo, errato.left(30));
            Testi t = inizio;
            t[campo] = errato;
            b.scrivi(t);
            const QByteArray prima = Verifiche::impronta(db.percorso());
            const StatoPreventivo statoPrima = b.stato;
            b.conferma();
            const QStringList messaggi = b.messaggi.prendi();

            if (risultati.contains(campo)) {
                // The calculation replaced the text with its result; the confirm went through.
                QVERIFY2(messaggi.isEmpty(),
                         qPrintable(dove + QStringLiteral(": ") + messaggi.join(QLatin1Char('|'))));
                const QString scritto = b.campo(campo)->text();
                const auto valore = Numeri::leggi(scritto);
                QVERIFY2(valore, qPrintable(dove));
                QVERIFY2(!b.finestra()->isVisible(), qPrintable(dove));
                const auto riga = db.archivio->caricaRiga(*foglio(finestra), 1);
                QVERIFY(riga.ok() && riga->has_value());
                QCOMPARE(riga->value().value(QLatin1Char('v') + campo.mid(3)), valore);
                ++sostituiti;
                b.apri(finestra);
                continue;
            }

            QVERIFY2(messaggi.size() == 1,
                     qPrintable(dove + QStringLiteral(": ") + messaggi.join(QLatin1Char('|'))));
            const QString& m = messaggi.first();
            QVERIFY2(m.size() <= 300,
                     qPrintable(dove + QStringLiteral(": messaggio di %1 caratteri").arg(m.size())));
            QVERIFY2(!haCaratteriDiControllo(m), qPrintable(dove + QStringLiteral(": ") + m));
            // The message names the field, always the same way, and no other field that way.
            QString nominato;
            if (finestra == Finestra::Main) {
                QCOMPARE(m, QStringLiteral("Codice non valido !"));
                nominato = QStringLiteral("Codice");
            } else {
                const auto trovato =
                    QRegularExpression(QStringLiteral("^Il campo («[^»]+»[^:]*?) (non contiene|è vuoto)"))
                        .match(m);
                QVERIFY2(trovato.hasMatch(), qPrintable(dove + QStringLiteral(": ") + m));
                nominato = trovato.captured(1);
            }
            if (!nomi.contains(campo)) {
                for (auto it = nomi.cbegin(); it != nomi.cend(); ++it)
                    QVERIFY2(it.value() != nominato,
                             qPrintable(QStringLiteral("%1 e %2 si chiamano entrambi %3")
                                            .arg(it.key(), campo, nominato)));
                nomi.insert(campo, nominato);
            }
            QCOMPARE(nominato, nomi.value(campo));
            QWidget* fuoco = b.finestra()->focusWidget();
            QWidget* atteso = finestra == Finestra::Main ? b.finestra()->findChild<QComboBox*>(campo)
                                                         : static_cast<QWidget*>(b.campo(campo));
            QVERIFY2(fuoco && (fuoco == atteso || atteso->isAncestorOf(fuoco)), qPrintable(dove));
            // The window as it was: open, the bad text still there, nothing stored or published.
            QVERIFY2(b.finestra()->isVisible(), qPrintable(dove));
            QCOMPARE(b.campo(campo)->text(), errato);
            QCOMPARE(Verifiche::impronta(db.percorso()), prima);
            QVERIFY2(membri(b.stato) == membri(statoPrima), qPrintable(dove));
            ++rifiutati;
        }
        if (risultati.contains(campo))
            continue;
        // Still usable: the good text back, and the store goes through.
        b.scrivi(inizio);
        b.conferma();
        const QStringList dopo = b.messaggi.prendi();
        if (finestra == Finestra::Main) {
            QCOMPARE(dopo, QStringList{QStringLiteral("Nuovo modello aggiunto !")});
            QVERIFY(db.archivio->eliminaModello(5).ok());
        } else {
            QVERIFY2(dopo.isEmpty(), qPrintable(campo + QStringLiteral(": ") + dopo.join(QLatin1Char('|'))));
            QVERIFY2(!b.finestra()->isVisible(), qPrintable(campo));
        }
    }
}

void TestTestiErrati::descrizioni_data() {
    QTest::addColumn<QString>("descr");
    QTest::newRow("apostrofo") << "L'arco";
    QTest::newRow("virgolette") << "stampo \"doppio\" 2\"";
    QTest::newRow("SQL con apostrofi") << "x' OR '1'='1'; DROP TABLE Modello; --";
    QTest::newRow("SQL con virgolette") << "\"; DELETE FROM Lavorazioni WHERE \"1\"=\"1";
    QTest::newRow("emoji") << QString::fromUtf8("vaso \xF0\x9F\x8C\xB8 e tazza \xF0\x9F\x99\x82");
    QTest::newRow("emoji composta") << QString::fromUtf8(
        "famiglia \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    QTest::newRow("accenti e simboli") << QString::fromUtf8("perché così €5 ½ e\xCC\x81");
    QTest::newRow("solo spazi") << "   ";
    QTest::newRow("percento e barre") << "100% \\ / %1 %s";
    QTest::newRow("10.000 caratteri")
        << QString::fromUtf8("Stampo l'ultimo \"grande\" \xF0\x9F\x8C\xB8 ").repeated(400).left(10000);
}

void TestTestiErrati::descrizioni() {
    QFETCH(QString, descr);
    ++descrizioniProvate;
    Archivio1 db;
    Banco b(*db.archivio);
    b.apri(Finestra::Main);
    b.premi(QStringLiteral("cmdNuovo"));
    auto* codice = b.finestra()->findChild<QComboBox*>(QStringLiteral("cboCodice"));
    auto* descrizione = b.finestra()->findChild<QComboBox*>(QStringLiteral("cboDescr"));
    QCOMPARE(codice->currentText(), QStringLiteral("2"));
    descrizione->setEditText(descr);
    QCOMPARE(descrizione->currentText(), descr); // the box takes it whole
    b.premi(QStringLiteral("cmdSalva"));
    QCOMPARE(b.messaggi.prendi(), QStringList{QStringLiteral("Nuovo modello aggiunto !")});

    // In the file exactly as typed, as text.
    QCOMPARE(Verifiche::righe(db.percorso(), QStringLiteral("Modello")).value(1).value(1).toString(), descr);
    // Chosen in the description list, it becomes the current model with its code.
    const int voce = descrizione->findText(descr, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QCOMPARE(voce, 1);
    descrizione->setCurrentIndex(voce);
    emit descrizione->activated(voce);
    QCOMPARE(codice->currentText(), QStringLiteral("2"));
    QCOMPARE(b.stato.CodiceModello, 2);
    QCOMPARE(b.stato.DescrModello, descr);
    // Chosen by its code, the description comes back.
    descrizione->setEditText(QString());
    const int voceCodice = codice->findText(QStringLiteral("2"));
    codice->setCurrentIndex(voceCodice);
    emit codice->activated(voceCodice);
    QCOMPARE(descrizione->currentText(), descr);
    // The summary's title shows it as typed.
    b.apri(Finestra::Calcolo);
    QCOMPARE(b.finestra()->findChild<QLabel*>(QStringLiteral("Label18"))->text(), descr);
    // And after a restart.
    b.chiudi();
    const QString percorso = db.percorso();
    db.archivio.reset();
    auto riaperto = Archivio::apri(percorso);
    QVERIFY(riaperto.ok());
    const auto trovato = riaperto->get()->trovaPerDescrizione(descr);
    QVERIFY(trovato.ok() && trovato->has_value());
    QCOMPARE(trovato->value().codice, 2);
    QCOMPARE(trovato->value().descr, descr);
    ++descrizioniRitrovate;
}

void TestTestiErrati::cleanupTestCase() {
    Verifiche::cifre(
        QStringLiteral("testi errati"),
        QStringLiteral("%1 campi di 6 finestre, %2 testi errati ciascuno: %3 prove, %4 rifiutate con un "
                       "messaggio che nomina il campo, %5 testi sostituiti dal risultato del calcolo; "
                       "non verificati o arrivati nel file %6")
            .arg(campiProvati)
            .arg(testiErrati().size())
            .arg(provati)
            .arg(rifiutati)
            .arg(sostituiti)
            .arg(provati - rifiutati - sostituiti));
    Verifiche::cifre(
        QStringLiteral("testi errati"),
        QStringLiteral("%1 descrizioni difficili (apostrofi, virgolette, SQL, emoji, 10.000 caratteri): "
                       "%2 salvate e ritrovate identiche; perse o cambiate %3")
            .arg(descrizioniProvate)
            .arg(descrizioniRitrovate)
            .arg(descrizioniProvate - descrizioniRitrovate));
}

QTEST_MAIN(TestTestiErrati)
#include "test_testierrati.moc"

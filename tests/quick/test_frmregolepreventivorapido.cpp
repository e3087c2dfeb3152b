// The quick quote's rules: their defaults while none are stored, one stored row, values read as
// the sheets read numbers (a bad one named, nothing stored, the window open), and the table
// made in a register that lacks it.

#include "quick/frmregolepreventivorapido.h"
#include "store/archivio.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintimessaggi.h"
#include "tests/support/locali.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace offertix;

namespace {

QLineEdit* campo(QWidget* w, const char* nome) {
    return w->findChild<QLineEdit*>(QLatin1String(nome));
}

const char* const Campi[] = {"txtMuro", "txtFondo", "txtFresato", "txtTornito", "txtRilavorare"};

} // namespace

class TestFrmRegolePreventivoRapido : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { OFFERTIX_RICHIEDI_SERVER(); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void predefinitePoiMemorizzate();
    void valoreNonValido_data();
    void valoreNonValido();
    void annullaNonSalva();
    void tabellaInUnRegistroVecchio();
};

void TestFrmRegolePreventivoRapido::predefinitePoiMemorizzate() {
    QLocale::setDefault(italiano());
    ArchivioTemporaneo db;
    FintiMessaggi messaggi;
    QCOMPARE(db.archivio().leggiRegoleRapido()->has_value(), false);
    {
        frmRegolePreventivoRapido w(db.archivio(), messaggi);
        QVERIFY(w.carica());
        QCOMPARE(w.objectName(), QStringLiteral("frmRegolePreventivoRapido"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Regole del preventivo rapido"));
        QStringList testi;
        for (const char* c : Campi)
            testi << campo(&w, c)->text();
        QCOMPARE(testi, (QStringList{"40", "30", "100", "0", "100"}));
        const QStringList nuovi = {"45,5", "25", "70", "30", "12,5"};
        for (int i = 0; i < 5; ++i)
            campo(&w, Campi[i])->setText(nuovi[i]);
        w.findChild<QPushButton*>(QStringLiteral("cmdConferma"))->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    QCOMPARE(db.archivio().leggiRegoleRapido()->value(), (RegoleRapido{45.5, 25, 70, 30, 12.5}));
    // Stored again: still one row, shown back in the session's form.
    QVERIFY(db.archivio().salvaRegoleRapido(RegoleRapido{41, 31, 1, 2, 3}).ok());
    QCOMPARE(db.righe(QStringLiteral("RegoleRapido")), 1);
    frmRegolePreventivoRapido w(db.archivio(), messaggi);
    QVERIFY(w.carica());
    QCOMPARE(campo(&w, "txtMuro")->text(), QStringLiteral("41"));
    db.riapri();
    QCOMPARE(db.archivio().leggiRegoleRapido()->value(), (RegoleRapido{41, 31, 1, 2, 3}));
    QCOMPARE(messaggi.prendi(), QStringList{});
}

void TestFrmRegolePreventivoRapido::valoreNonValido_data() {
    QTest::addColumn<bool>("virgola");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("lettere")
        << false << "txtMuro"
        << "quaranta"
        << "Il campo «Muro laterale (mm per lato)» non contiene un numero: \"quaranta\" !";
    QTest::newRow("vuoto") << false << "txtFondo"
                           << " "
                           << "Il campo «Fondo sotto la cavità (mm)» è vuoto: scrivere un numero !";
    QTest::newRow("punto in italiano") << true << "txtFresato"
                                       << "7.8"
                                       << "Il campo «% Vol Fresato» non contiene un numero: \"7.8\" !";
    QTest::newRow("virgola in C") << false << "txtRilavorare"
                                  << "7,8"
                                  << "Il campo «% Sup da rilavorare» non contiene un numero: \"7,8\" !";
    QTest::newRow("muro negativo") << false << "txtMuro"
                                   << "-5"
                                   << "Il campo «Muro laterale (mm per lato)» non può essere negativo !";
}

void TestFrmRegolePreventivoRapido::valoreNonValido() {
    QFETCH(bool, virgola);
    QFETCH(QString, nome);
    QFETCH(QString, testo);
    QFETCH(QString, messaggio);
    if (virgola)
        QLocale::setDefault(italiano());
    ArchivioTemporaneo db;
    FintiMessaggi messaggi;
    frmRegolePreventivoRapido w(db.archivio(), messaggi);
    QVERIFY(w.carica());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.findChild<QLineEdit*>(nome)->setText(testo);
    w.findChild<QPushButton*>(QStringLiteral("cmdConferma"))->click();
    QCOMPARE(messaggi.prendi(), QStringList{messaggio});
    QVERIFY(w.isVisible());
    QCOMPARE(QApplication::focusWidget(), w.findChild<QLineEdit*>(nome));
    QCOMPARE(db.righe(QStringLiteral("RegoleRapido")), 0);
    // Mended, it is stored.
    w.findChild<QLineEdit*>(nome)->setText(QStringLiteral("5"));
    w.findChild<QPushButton*>(QStringLiteral("cmdConferma"))->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(db.righe(QStringLiteral("RegoleRapido")), 1);
}

void TestFrmRegolePreventivoRapido::annullaNonSalva() {
    ArchivioTemporaneo db;
    FintiMessaggi messaggi;
    frmRegolePreventivoRapido w(db.archivio(), messaggi);
    QVERIFY(w.carica());
    w.show();
    campo(&w, "txtMuro")->setText(QStringLiteral("90"));
    w.findChild<QPushButton*>(QStringLiteral("cmdAnnulla"))->click();
    QVERIFY(!w.isVisible());
    w.show();
    campo(&w, "txtMuro")->setText(QStringLiteral("90"));
    QTest::keyClick(campo(&w, "txtMuro"), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(db.righe(QStringLiteral("RegoleRapido")), 0);
    QCOMPARE(messaggi.prendi(), QStringList{});
}

void TestFrmRegolePreventivoRapido::tabellaInUnRegistroVecchio() {
    OFFERTIX_SOLO_FILE();
    // A file made before the rules were kept gets their table at its opening.
    QTemporaryDir cartella;
    const QString vecchio = cartella.filePath(QStringLiteral("vecchio.mdb"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mano"));
        db.setDatabaseName(vecchio);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(
            QStringLiteral("CREATE TABLE Modello (codice INTEGER NOT NULL UNIQUE, descr TEXT)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mano"));
    auto archivio = Archivio::apri(vecchio);
    QVERIFY2(archivio.ok(), qPrintable(archivio.errore()));
    QCOMPARE(archivio->get()->leggiRegoleRapido()->has_value(), false);
    QVERIFY(archivio->get()->salvaRegoleRapido(RegoleRapido{1, 2, 3, 4, 5}).ok());
    QCOMPARE(archivio->get()->leggiRegoleRapido()->value(), (RegoleRapido{1, 2, 3, 4, 5}));
}

QTEST_MAIN(TestFrmRegolePreventivoRapido)
#include "test_frmregolepreventivorapido.moc"

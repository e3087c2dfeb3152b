// The shop's details window: what it stores on "&Conferma" and keeps on "&Annulla", the logo
// chosen, previewed and removed, and the logo files it refuses.

#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintimessaggi.h"
#include "quote/frmazienda.h"
#include "tests/quote/tipica.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QImage>
#include <QTest>

using namespace offertix;

namespace {

struct Banco {
    ArchivioTemporaneo db;
    FintiMessaggi messaggi;
    QTemporaryDir cartella;
    QString scelto; // what the file dialog answers
    std::unique_ptr<frmAzienda> finestra;

    bool apri() {
        finestra = std::make_unique<frmAzienda>(db.archivio(), messaggi, [this](QWidget*) { return scelto; });
        const bool ok = finestra->carica();
        finestra->show();
        return ok;
    }
    template <class T> T* c(const char* nome) { return finestra->findChild<T*>(QLatin1String(nome)); }
    void premi(const char* nome) {
        auto* p = c<QPushButton>(nome);
        QVERIFY2(p, nome);
        p->click();
    }
    QString file(const char* nome, const QByteArray& dati) {
        const QString percorso = cartella.filePath(QLatin1String(nome));
        QFile f(percorso);
        if (f.open(QIODevice::WriteOnly))
            f.write(dati);
        return percorso;
    }
    QByteArray logoSalvato() { return db.archivio().leggiAzienda()->value_or(RigaAzienda{}).logo; }
};

} // namespace

class TestFrmAzienda : public QObject {
    Q_OBJECT

private slots:
    void confermaSalvaAnnullaNo();
    void logoSvgERimosso();
    void logoRifiutato_data();
    void logoRifiutato();
    void didascalieIntere();
    void testiLunghiDalPrincipio();
};

// Every caption of the form is drawn whole: nothing of its letters reaches the label's right
// edge, where the painting stops ("Telefono" read "Telefonc").
void TestFrmAzienda::didascalieIntere() {
    Banco b;
    QVERIFY(b.apri());
    QVERIFY(QTest::qWaitForWindowExposed(b.finestra.get()));
    int viste = 0;
    for (QLabel* l : b.finestra->findChildren<QLabel*>()) {
        if (!l->buddy())
            continue;
        ++viste;
        const QImage immagine = l->grab().toImage();
        const QRgb fondo = immagine.pixel(immagine.width() - 1, 0);
        for (int y = 0; y < immagine.height(); ++y)
            QVERIFY2(immagine.pixel(immagine.width() - 1, y) == fondo, qPrintable(l->text()));
    }
    QVERIFY(viste >= 7);
}

// A name longer than its field shows its beginning.
void TestFrmAzienda::testiLunghiDalPrincipio() {
    Banco b;
    RigaAzienda a;
    a.nome = QStringLiteral("Officine Meccaniche Lombarde di Precisione per Stampi a Iniezione S.p.A. ").repeated(3);
    a.email = QStringLiteral("ufficio.preventivi.stampi.iniezione@officine-meccaniche-lombarde.example");
    a.validita = 30;
    QVERIFY(b.db.archivio().salvaAzienda(a).ok());
    QVERIFY(b.apri());
    for (const char* nome : {"txtNome", "txtEmail"})
        QCOMPARE(b.c<QLineEdit>(nome)->cursorPosition(), 0);
}

void TestFrmAzienda::confermaSalvaAnnullaNo() {
    Banco b;
    QVERIFY(b.apri());
    QCOMPARE(b.finestra->objectName(), QStringLiteral("frmAzienda"));
    QCOMPARE(b.finestra->windowTitle(), QStringLiteral("Dati aziendali"));
    QCOMPARE(b.c<QSpinBox>("txtValidita")->value(), 30);
    QCOMPARE(b.c<QLabel>("lblLogo")->text(), QStringLiteral("Nessun logo"));
    QVERIFY(!b.c<QPushButton>("cmdRimuoviLogo")->isEnabled());

    const RigaAzienda a = Tipica::azienda();
    b.c<QLineEdit>("txtNome")->setText(a.nome);
    b.c<QPlainTextEdit>("txtIndirizzo")->setPlainText(a.indirizzo);
    b.c<QLineEdit>("txtPartitaIva")->setText(a.partitaIva);
    b.c<QLineEdit>("txtTelefono")->setText(a.telefono);
    b.c<QLineEdit>("txtEmail")->setText(a.email);
    b.c<QPlainTextEdit>("txtCondizioni")->setPlainText(a.condizioni);
    b.c<QSpinBox>("txtValidita")->setValue(60);
    b.scelto = b.file("logo.png", a.logo);
    b.premi("cmdScegliLogo");
    QVERIFY(!b.c<QLabel>("lblLogo")->pixmap().isNull());
    QVERIFY(b.c<QPushButton>("cmdRimuoviLogo")->isEnabled());
    b.premi("cmdConferma");
    QVERIFY(b.messaggi.testi().isEmpty());
    QVERIFY(!b.finestra->isVisible());

    const RigaAzienda s = b.db.archivio().leggiAzienda()->value();
    QCOMPARE(s.nome, a.nome);
    QCOMPARE(s.indirizzo, a.indirizzo);
    QCOMPARE(s.partitaIva, a.partitaIva);
    QCOMPARE(s.telefono, a.telefono);
    QCOMPARE(s.email, a.email);
    QCOMPARE(s.condizioni, a.condizioni);
    QCOMPARE(s.validita, 60);
    QCOMPARE(s.logo, a.logo);

    // Opened again: what was stored; "&Annulla" keeps it.
    QVERIFY(b.apri());
    QCOMPARE(b.c<QLineEdit>("txtNome")->text(), a.nome);
    QCOMPARE(b.c<QPlainTextEdit>("txtIndirizzo")->toPlainText(), a.indirizzo);
    QCOMPARE(b.c<QSpinBox>("txtValidita")->value(), 60);
    QVERIFY(!b.c<QLabel>("lblLogo")->pixmap().isNull());
    b.c<QLineEdit>("txtNome")->setText(QStringLiteral("Altro nome"));
    b.premi("cmdRimuoviLogo");
    b.premi("cmdAnnulla");
    QVERIFY(!b.finestra->isVisible());
    QCOMPARE(b.db.archivio().leggiAzienda()->value().nome, a.nome);
    QCOMPARE(b.logoSalvato(), a.logo);
    QCOMPARE(b.db.righe(QStringLiteral("Azienda")), 1);
}

void TestFrmAzienda::logoSvgERimosso() {
    Banco b;
    QVERIFY(b.apri());
    b.scelto = b.file("logo.svg", Tipica::logoSvg());
    b.premi("cmdScegliLogo");
#ifdef OFFERTIX_SENZA_SVG
    // Without Qt SVG the drawing is refused, saying why, and nothing is stored.
    const QStringList testi = b.messaggi.prendi();
    QCOMPARE(testi.size(), 1);
    QVERIFY2(testi.first().contains(QStringLiteral("non legge i disegni SVG")), qPrintable(testi.first()));
    b.premi("cmdConferma");
    QVERIFY(b.logoSalvato().isEmpty());
    QSKIP("this build has no Qt SVG: an SVG logo is refused, as checked above");
#endif
    QVERIFY(!b.c<QLabel>("lblLogo")->pixmap().isNull());
    b.premi("cmdConferma");
    QCOMPARE(b.logoSalvato(), Tipica::logoSvg());
    QVERIFY(b.apri());
    b.premi("cmdRimuoviLogo");
    QCOMPARE(b.c<QLabel>("lblLogo")->text(), QStringLiteral("Nessun logo"));
    b.premi("cmdConferma");
    QVERIFY(b.logoSalvato().isEmpty());
    QVERIFY(b.messaggi.testi().isEmpty());
}

void TestFrmAzienda::logoRifiutato_data() {
    QTest::addColumn<QByteArray>("dati");
    QTest::addColumn<QString>("motivo");
    QByteArray grande = Tipica::logoPng();
    // Still a readable PNG: what follows its end is ignored by readers, but the file is too large.
    grande.append(QByteArray(5 * 1024 * 1024, 'x'));
    QTest::newRow("testo") << QByteArray("non sono un'immagine\n") << "non è un'immagine PNG, JPEG o SVG";
    QTest::newRow("png troncato") << Tipica::logoPng().left(60) << "non è un'immagine PNG, JPEG o SVG";
#ifdef OFFERTIX_SENZA_SVG
    QTest::newRow("svg rotto") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg'><rect")
                               << "non legge i disegni SVG";
#else
    QTest::newRow("svg rotto") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg'><rect")
                               << "non è un'immagine";
#endif
    QTest::newRow("gif") << QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14) << "non è un'immagine";
    QTest::newRow("oltre 5 MB") << grande << "più grande di 5 MB";
    QTest::newRow("vuoto") << QByteArray() << "non è un'immagine";
}

void TestFrmAzienda::logoRifiutato() {
    QFETCH(QByteArray, dati);
    QFETCH(QString, motivo);
    Banco b;
    RigaAzienda prima = Tipica::azienda();
    QVERIFY(b.db.archivio().salvaAzienda(prima).ok());
    QVERIFY(b.apri());
    b.scelto = b.file("scelto", dati);
    b.premi("cmdScegliLogo");
    const QStringList testi = b.messaggi.prendi();
    QCOMPARE(testi.size(), 1);
    QVERIFY2(testi.first().startsWith(QStringLiteral("Impossibile usare il logo: ")) &&
                 testi.first().contains(motivo),
             qPrintable(testi.first()));
    // The logo as it was, in the window and, after "&Conferma", in the file.
    QVERIFY(!b.c<QLabel>("lblLogo")->pixmap().isNull());
    b.premi("cmdConferma");
    QCOMPARE(b.logoSalvato(), prima.logo);
}

QTEST_MAIN(TestFrmAzienda)
#include "test_frmazienda.moc"

// What the print module does for the quote is what Qt PrintSupport and Qt SVG did in the
// window itself: an SVG logo is drawn, sized and previewed pixel for pixel as QSvgRenderer
// draws it, a bad one refused as before; the window's two system dialogs are Qt's own, with
// their titles, on a high-resolution printer of the quote's page and name, and the preview
// paints the document's page.

#include "core/statopreventivo.h"
#include "quote/caricastampa.h"
#include "quote/documentoofferta.h"
#include "quote/frmofferta.h"
#include "quote/logo.h"
#include "summary/frmcalcolo.h"
#include "tests/quote/tipica.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintimessaggi.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>

using namespace offertix;

namespace {

QImage vuota(const QSize& misura) {
    QImage img(misura, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

} // namespace

class TestStampa : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void logoSvg_data();
    void logoSvg();
    void svgRifiutati_data();
    void svgRifiutati();
    void dialoghi_data();
    void dialoghi();
};

void TestStampa::logoSvg_data() {
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QRectF>("dove");
    QTest::newRow("tipico") << Tipica::logoSvg() << QRectF(0, 0, 200, 80);
    QTest::newRow("tipico, spostato e stirato") << Tipica::logoSvg() << QRectF(7.5, 3.25, 120, 90);
    QTest::newRow("solo view box") << QByteArrayLiteral(
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 50 100'>"
        "<path d='M5 5 L45 50 L5 95 Z' fill='#2a8a3c' stroke='#000' stroke-width='2'/></svg>")
                                   << QRectF(2, 2, 60, 110);
    QTest::newRow("testo") << QByteArrayLiteral(
        "<svg xmlns='http://www.w3.org/2000/svg' width='120mm' height='30mm' viewBox='0 0 120 30'>"
        "<text x='4' y='22' font-size='18' fill='#c01020'>Stampi</text></svg>")
                           << QRectF(0, 0, 240, 60);
}

void TestStampa::logoSvg() {
    QFETCH(QByteArray, svg);
    QFETCH(QRectF, dove);
    QVERIFY(Logo::controlla(svg).ok());
    const Logo logo(svg);
    QVERIFY(!logo.vuoto());
    QSvgRenderer atteso(svg);
    QVERIFY(atteso.isValid());
    const QSize tela(int(dove.right()) + 10, int(dove.bottom()) + 10);
    QImage disegnata = vuota(tela);
    {
        QPainter p(&disegnata);
        logo.disegna(p, dove);
    }
    QImage resa = vuota(tela);
    {
        QPainter p(&resa);
        atteso.render(&p, dove);
    }
    QVERIFY(resa != vuota(tela)); // something to compare
    QCOMPARE(disegnata, resa);

    const QSizeF px = atteso.defaultSize().isEmpty() ? atteso.viewBoxF().size() : QSizeF(atteso.defaultSize());
    QCOMPARE(logo.millimetri(), px * (25.4 / 96));

    // The details window's preview: the logo's shape within the box, as QSvgRenderer draws it.
    const QSize massimo(160, 90);
    const QPixmap anteprima = logo.anteprima(massimo);
    const QSize misura = (px * (25.4 / 96)).scaled(QSizeF(massimo), Qt::KeepAspectRatio).toSize();
    QCOMPARE(anteprima.size(), misura);
    QPixmap attesa(misura);
    attesa.fill(Qt::transparent);
    {
        QPainter p(&attesa);
        atteso.render(&p, QRectF(QPointF(0, 0), QSizeF(misura)));
    }
    QCOMPARE(anteprima.toImage(), attesa.toImage());
}

void TestStampa::svgRifiutati_data() {
    QTest::addColumn<QByteArray>("dati");
    QTest::newRow("rotto") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg'><rect");
    QTest::newRow("senza misura") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg'></svg>");
    QTest::newRow("non XML") << QByteArray("GIF89a<svg");
}

void TestStampa::svgRifiutati() {
    QFETCH(QByteArray, dati);
    const auto esito = Logo::controlla(dati);
    QVERIFY(!esito);
    QCOMPARE(esito.errore(), QStringLiteral("il file non è un'immagine PNG, JPEG o SVG leggibile"));
    QVERIFY(Logo(dati).vuoto());
    QVERIFY(Logo(dati).motivo().isEmpty());
}

void TestStampa::dialoghi_data() {
    QTest::addColumn<QByteArray>("pulsante");
    QTest::addColumn<QString>("classe");
    QTest::addColumn<QString>("titolo");
    QTest::addColumn<QString>("nome"); // the printer's document name
    QTest::newRow("anteprima") << QByteArray("cmdAnteprima") << "QPrintPreviewDialog" << "Anteprima del preventivo"
                               << QString();
    QTest::newRow("stampa") << QByteArray("cmdStampa") << "QPrintDialog" << "Stampa il preventivo"
                            << DocumentoOfferta::nomeFile(1, QStringLiteral("Coperchio"));
}

void TestStampa::dialoghi() {
    QFETCH(QByteArray, pulsante);
    QFETCH(QString, classe);
    QFETCH(QString, titolo);
    QFETCH(QString, nome);
    ArchivioTemporaneo db;
    QVERIFY(db.archivio().salvaModello({1, QStringLiteral("Coperchio")}).ok());
    QVERIFY(db.archivio().salvaRiga(Foglio::Totali, 1, Tipica::totali()).ok());
    RigaAzienda a = Tipica::azienda();
    a.logo = Tipica::logoSvg();
    QVERIFY(db.archivio().salvaAzienda(a).ok());
    StatoPreventivo stato;
    stato.CodiceModello = 1;
    FintiMessaggi messaggi;
    frmOfferta finestra(db.archivio(), stato, messaggi, &frmCalcolo::didascalia);
    QVERIFY(finestra.carica());
    finestra.show();

    QString vista, intestazione, documento;
    int pagine = -1;
    QPageLayout pagina;
    int risoluzione = 0;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        auto* dialogo = QApplication::activeModalWidget();
        // Closed whatever is found, so that a failure ends the dialog's loop too.
        const auto chiudi = qScopeGuard([dialogo] { dialogo->close(); });
        vista = QLatin1String(dialogo->metaObject()->className());
        intestazione = dialogo->windowTitle();
        QPrinter* stampante = nullptr;
        if (auto* d = qobject_cast<QPrintPreviewDialog*>(dialogo)) {
            stampante = d->printer();
            auto* anteprima = d->findChild<QPrintPreviewWidget*>();
            QTRY_VERIFY(anteprima && anteprima->pageCount() > 0);
            pagine = anteprima->pageCount();
        } else if (auto* d = qobject_cast<QPrintDialog*>(dialogo)) {
            stampante = d->printer();
        }
        if (stampante) {
            documento = stampante->docName();
            pagina = stampante->pageLayout();
            risoluzione = stampante->resolution();
        }
    });
    finestra.findChild<QPushButton*>(QLatin1String(pulsante.constData()))->click();
    QVERIFY2(messaggi.testi().isEmpty(), qPrintable(messaggi.testi().join('\n')));
    QVERIFY(ModuloStampa::caricato());
    QCOMPARE(vista, classe);
    QCOMPARE(intestazione, titolo);
    QCOMPARE(documento, nome);
    QVERIFY(pagina.isEquivalentTo(DocumentoOfferta::impaginazione()));
    QCOMPARE(risoluzione, QPrinter(QPrinter::HighResolution).resolution());
    if (classe == QLatin1String("QPrintPreviewDialog"))
        QCOMPARE(pagine, 1); // the typical quote is one page
    QVERIFY(finestra.isVisible());
}

QTEST_MAIN(TestStampa)
#include "test_stampa.moc"

// What the print module does for the quote is what Qt PrintSupport and Qt SVG did in the
// window itself: an SVG logo is drawn, sized and previewed pixel for pixel as QSvgRenderer
// draws it, a bad one refused as before, and one that refers to anything outside itself refused
// with its reason and never drawn, so that no other file reaches the customer's PDF; the
// window's two system dialogs are Qt's own, with their titles, on a high-resolution printer of
// the quote's page and name, and the preview paints the document's page.

#include "core/statopreventivo.h"
#include "quote/modulostampa.h"
#include "quote/documentoofferta.h"
#include "quote/frmofferta.h"
#include "quote/logo.h"
#include "summary/frmcalcolo.h"
#include "tests/quote/poppler.h"
#include "tests/quote/tipica.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintimessaggi.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace offertix;

namespace {

// Starts every drawing from the same transparent pixels. A new QImage holds undefined contents, so
// without the fill two identical drawings could differ wherever nothing was painted.
QImage vuota(const QSize& misura) {
    QImage img(misura, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

} // namespace

// Qt Test pairs each slot with the _data slot of the same name and runs it once per row, with init
// before and cleanup after each run. The slots on logos go from Logo alone up to the exported PDF
// and the window; the last pair opens the real system dialogs.
class TestStampa : public QObject {
    Q_OBJECT

private slots:
    // The default locale reaches only QLocale objects made afterwards, so it is set before a test
    // builds its window or document.
    void init() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    // Runs after a failed row too, so the Italian locale doesn't leak out of a test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void logoSvg_data();
    void logoSvg();
    void svgRifiutati_data();
    void svgRifiutati();
    void svgConRiferimentiEsterni_data();
    void svgConRiferimentiEsterni();
    void svgCompletiInSe_data();
    void svgCompletiInSe();
    void svgCheLeggeUnFileLocale();
    void dialoghi_data();
    void dialoghi();
};

void TestStampa::logoSvg_data() {
    QTest::addColumn<QByteArray>("svg");
    // The rectangle handed to both Logo::disegna and QSvgRenderer::render. The rows vary its
    // origin and its proportions: the second has a fractional origin, 7.5 and 3.25, and stretches
    // 200 by 80 into 120 by 90, so rounding or keeping the shape in only one of the two drawings
    // would show.
    QTest::addColumn<QRectF>("dove");
    QTest::newRow("tipico") << Tipica::logoSvg() << QRectF(0, 0, 200, 80);
    QTest::newRow("tipico, spostato e stirato") << Tipica::logoSvg() << QRectF(7.5, 3.25, 120, 90);
    // No width or height here: the natural size can come only from the view box, 50 by 100, while
    // the target of 60 by 110 has a slightly different shape.
    QTest::newRow("solo view box")
        << QByteArrayLiteral(
               "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 50 100'>"
               "<path d='M5 5 L45 50 L5 95 Z' fill='#2a8a3c' stroke='#000' stroke-width='2'/></svg>")
        << QRectF(2, 2, 60, 110);
    // The size is given in millimetres and the content is text. Both drawings are made in the same
    // process with the same fonts, so they can be compared exactly whatever font is installed.
    QTest::newRow("testo")
        << QByteArrayLiteral(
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
    // Leaves about 10 pixels beyond the right and bottom edges, so that paint spilling out of the
    // rectangle is compared too. For the shifted row, right is 127.5 and bottom 93.25, which gives
    // a canvas of 137 by 103.
    const QSize tela(int(dove.right()) + 10, int(dove.bottom()) + 10);
    QImage disegnata = vuota(tela);
    {
        // The braces end the painter before the image is compared: an image should not be read
        // while a painter is still active on it.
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

    // The view box stands in when the drawing has no default size of its own, as a zero size would
    // make the expected millimetres and preview meaningless.
    const QSizeF px =
        atteso.defaultSize().isEmpty() ? atteso.viewBoxF().size() : QSizeF(atteso.defaultSize());
    // A pixel counts as 1/96 of an inch, and an inch is 25.4 mm: a drawing of 50 by 100 pixels
    // must measure about 13.23 by 26.46 mm.
    QCOMPARE(logo.millimetri(), px * (25.4 / 96));

    // The details window's preview: the logo's shape within the box, as QSvgRenderer draws it.
    const QSize massimo(160, 90);
    const QPixmap anteprima = logo.anteprima(massimo);
    // The largest size of the same shape that fits the box, rounded to whole pixels. The 50 by 100
    // drawing is limited by the height of 90, so its preview must be exactly 45 by 90, with no
    // empty bands filling the box up to 160.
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

// Three ways to be unreadable: XML cut off inside a tag, a well-formed drawing with neither size
// nor content, and bytes that contain an svg tag but don't begin as XML, so finding the tag
// somewhere must not be enough.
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
    // An unreadable logo is empty without a reason, unlike one with outside references, whose
    // motivo repeats the error of Logo::controlla.
    QVERIFY(Logo(dati).motivo().isEmpty());
}

// Each row is a drawing with a size and a visible rectangle, so that what gets it refused is the
// reference and not a lack of content. The expected part is the reference itself between « and »,
// or the kind of thing refused where no single reference is quoted.
void TestStampa::svgConRiferimentiEsterni_data() {
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QString>("motivo"); // a part of the reason told
    const QByteArray testa =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
        "width='100' height='40' viewBox='0 0 100 40'>";
    const QByteArray rettangolo = "<rect width='10' height='10' fill='#123456'/>";
    QTest::newRow("image con percorso")
        << testa + "<image href='/etc/ssl/logo.png' width='100' height='40'/>" + rettangolo + "</svg>"
        << "«/etc/ssl/logo.png»";
    QTest::newRow("image con xlink:href relativo")
        << testa + "<image xlink:href='../segreto.png' width='10' height='10'/>" + rettangolo + "</svg>"
        << "«../segreto.png»";
    QTest::newRow("image con file://")
        << testa + "<image href='file:///home/utente/a.jpg' width='9' height='9'/>" + rettangolo + "</svg>"
        << "«file:///home/utente/a.jpg»";
    // The space before the address is deliberate: the reference must be recognised despite it, and
    // told without it.
    QTest::newRow("image in rete")
        << testa + "<image href=' https://esempio.it/traccia.png' width='9' height='9'/>" + rettangolo +
               "</svg>"
        << "«https://esempio.it/traccia.png»";
    // The part after # doesn't make a reference internal: a file name comes before it. Only a bare
    // fragment, as in svgCompletiInSe_data, points inside the drawing.
    QTest::newRow("use di un altro file")
        << testa + "<use xlink:href='simboli.svg#marchio'/>" + rettangolo + "</svg>"
        << "«simboli.svg#marchio»";
    // An @import is refused for being one, even though its url here is a bare fragment that would
    // be accepted in a fill.
    QTest::newRow("style con @import")
        << testa + "<style>@import url(#x); rect{fill:red}</style>" + rettangolo + "</svg>"
        << "foglio di stile esterno";
    // The style text sits in a CDATA section and the url is quoted: the check must read through
    // both, and the message gives the reference without its quotes.
    QTest::newRow("style con url() esterno")
        << testa + "<style><![CDATA[rect{fill:url('/tmp/motivo.svg#p')}]]></style>" + rettangolo + "</svg>"
        << "«/tmp/motivo.svg#p»";
    // Spaces and double quotes inside the parentheses must be stripped before the reference is
    // judged and told.
    QTest::newRow("attributo style con url()")
        << testa + "<rect width='10' height='10' style='fill: url( \"http://x.it/s.svg#g\" )'/></svg>"
        << "«http://x.it/s.svg#g»";
    QTest::newRow("fill con url() esterno")
        << testa + "<rect width='10' height='10' fill='url(altro.svg#g)'/></svg>"
        << "«altro.svg#g»";
    // The stylesheet is named before the root element, so looking only at elements and attributes
    // would miss it.
    QTest::newRow("foglio di stile per istruzione")
        << "<?xml version='1.0'?><?xml-stylesheet type='text/css' href='stile.css'?>" + testa + rettangolo +
               "</svg>"
        << "foglio di stile esterno";
    QTest::newRow("entità esterna") << "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY dati SYSTEM "
                                       "'file:///etc/passwd'>]>" +
                                           testa + "<text y='20'>&dati;</text>" + rettangolo + "</svg>"
                                    << "entità XML";
    // These entities name no outside file: b expands to ten times a, that is 100 letters. They are
    // refused all the same, so the rule concerns declaring entities and not just external ones.
    QTest::newRow("entità che si moltiplicano")
        << "<!DOCTYPE svg [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>]>" + testa +
               "<text y='20'>&b;</text>" + rettangolo + "</svg>"
        << "entità XML";
}

void TestStampa::svgConRiferimentiEsterni() {
    QFETCH(QByteArray, svg);
    QFETCH(QString, motivo);
    const auto esito = Logo::controlla(svg);
    QVERIFY(!esito);
    QVERIFY2(esito.errore().startsWith(QLatin1String("il disegno SVG ")) && esito.errore().contains(motivo),
             qPrintable(esito.errore()));
    // A logo stored before is not drawn either, and says why.
    const Logo logo(svg);
    QVERIFY(logo.vuoto());
    QCOMPARE(logo.motivo(), esito.errore());
}

// The counterpart of the refused rows: data held in the drawing, bare fragments and a DOCTYPE
// without entities must pass. The namespaces and the DTD are addresses too, so an address in the
// text is no ground for refusal by itself.
void TestStampa::svgCompletiInSe_data() {
    QTest::addColumn<QByteArray>("svg");
    const QByteArray testa =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
        "width='100' height='40' viewBox='0 0 100 40'>";
    QTest::newRow("immagine in data:")
        << testa + "<image width='20' height='20' xlink:href='data:image/png;base64," +
               Tipica::logoPng().toBase64() + "'/></svg>";
    QTest::newRow("use e sfumatura interni")
        << testa + "<defs><linearGradient id='g'><stop offset='0' stop-color='#f00'/></linearGradient>"
                   "<rect id='r' width='10' height='10'/></defs>"
                   "<use xlink:href='#r' fill='url(#g)'/><use xlink:href='#r' x='20' "
                   "style='fill:url(#g)'/></svg>";
    QTest::newRow("DOCTYPE di un programma di disegno")
        << "<?xml version='1.0' standalone='no'?><!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' "
           "'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd'>" +
               testa + "<style>rect{fill:#0a0}</style><rect width='10' height='10'/></svg>";
}

void TestStampa::svgCompletiInSe() {
    QFETCH(QByteArray, svg);
    const auto esito = Logo::controlla(svg);
    // The error is asked for only when there is one, since QVERIFY2 may evaluate its message even
    // when the condition holds.
    QVERIFY2(esito.ok(), esito.ok() ? "" : qPrintable(esito.errore()));
    QVERIFY(!Logo(svg).vuoto());
}

void TestStampa::svgCheLeggeUnFileLocale() {
    // A picture elsewhere on the disk, which a logo names by its bare path.
    QTemporaryDir cartella;
    const QString altrove = cartella.filePath(QStringLiteral("privata.png"));
    // The picture must really exist and be readable: with a missing file nothing could be drawn
    // from it anyway, and the count of pictures in the PDF would prove nothing.
    QImage rossa(40, 40, QImage::Format_RGB32);
    rossa.fill(QColor(250, 0, 0));
    QVERIFY(rossa.save(altrove, "PNG"));
    const QByteArray svg =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
        "width='200' height='80' viewBox='0 0 200 80'>"
        "<rect width='10' height='10' fill='#14468c'/><image x='20' y='0' width='80' "
        "height='80' xlink:href='" +
        QFile::encodeName(altrove) + "'/></svg>";
    const QString file = cartella.filePath(QStringLiteral("logo.svg"));
    {
        // The braces close the file, which writes out its buffer, before Logo::leggiFile opens it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(svg);
    }
    // Chosen in the details window: refused, naming the file it would read.
    const auto scelto = Logo::leggiFile(file);
    QVERIFY(!scelto);
    QVERIFY2(scelto.errore().contains(QStringLiteral("«%1»").arg(altrove)), qPrintable(scelto.errore()));

    // Stored before: the customer's PDF holds no picture of it, and nothing of the other file.
    ContenutoOfferta c = Tipica::contenuto(&frmCalcolo::didascalia);
    c.azienda.logo = svg;
    const QString pdf = cartella.filePath(QStringLiteral("preventivo.pdf"));
    // The export itself succeeds with such a logo and leaves it out; refusing the whole operation
    // is the window's part, checked further down.
    QVERIFY(DocumentoOfferta(c).esportaPdf(pdf).ok());
    // Empty lines are dropped, so a listing with no output at all counts 0 lines, not 2, and fails
    // instead of passing as a PDF without pictures.
    const QStringList immagini = Poppler::esegui(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The heading and its rule, then one line per picture.
    QCOMPARE(immagini.size(), 2);
    // The window stops before anything is printed or stored, and says why.
    ArchivioTemporaneo db;
    QVERIFY(db.archivio().salvaModello({1, QStringLiteral("Coperchio")}).ok());
    QVERIFY(db.archivio().salvaRiga(Foglio::Totali, 1, Tipica::totali()).ok());
    FintiMessaggi messaggi;
    StatoPreventivo stato;
    stato.CodiceModello = 1;
    RigaAzienda a = Tipica::azienda();
    a.logo = svg;
    QVERIFY(db.archivio().salvaAzienda(a).ok());
    const QString destinazione = cartella.filePath(QStringLiteral("dalla finestra.pdf"));
    DialoghiOfferta dialoghi;
    // Answers with the path at once, with no user to choose it. It captures destinazione by
    // reference, so that string must outlive the window: it is declared before it.
    dialoghi.percorsoPdf = [&](QWidget*, const QString&) { return destinazione; };
    frmOfferta finestra(db.archivio(), stato, messaggi, &frmCalcolo::didascalia, dialoghi);
    QVERIFY(finestra.carica());
    finestra.findChild<QPushButton*>(QStringLiteral("cmdEsporta"))->click();
    // Exactly one message is expected, carrying the same reason that Logo::leggiFile gave for the
    // chosen file.
    QCOMPARE(
        messaggi.prendi(),
        QStringList{QStringLiteral("Impossibile disegnare il logo dell'azienda: %1 !").arg(scelto.errore())});
    QVERIFY(!QFileInfo::exists(destinazione));
}

void TestStampa::dialoghi_data() {
    QTest::addColumn<QByteArray>("pulsante");
    QTest::addColumn<QString>("classe");
    QTest::addColumn<QString>("titolo");
    QTest::addColumn<QString>("nome"); // the printer's document name
    QTest::newRow("anteprima") << QByteArray("cmdAnteprima") << "QPrintPreviewDialog"
                               << "Anteprima del preventivo" << QString();
    QTest::newRow("stampa") << QByteArray("cmdStampa") << "QPrintDialog"
                            << "Stampa il preventivo"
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

    // Filled in by the timer while the dialog is open and compared after it closes. The starting
    // values, such as -1 pages and a resolution of 0, match no expected result, so a dialog that
    // was never inspected fails the test.
    QString vista, intestazione, documento;
    int pagine = -1;
    QPageLayout pagina;
    int risoluzione = 0;
    // Must be set before the click: the modal dialog holds the click in its own event loop, and
    // only a timer already waiting can run there to inspect and close it.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        auto* dialogo = QApplication::activeModalWidget();
        // Closed whatever is found, so that a failure ends the dialog's loop too.
        const auto chiudi = qScopeGuard([dialogo] { dialogo->close(); });
        // The exact class name is taken, because a cast would also accept a class derived from
        // Qt's dialog.
        vista = QLatin1String(dialogo->metaObject()->className());
        intestazione = dialogo->windowTitle();
        QPrinter* stampante = nullptr;
        if (auto* d = qobject_cast<QPrintPreviewDialog*>(dialogo)) {
            stampante = d->printer();
            auto* anteprima = d->findChild<QPrintPreviewWidget*>();
            // The preview lays out its pages only once it is shown, so the count is awaited rather
            // than read straight away.
            QTRY_VERIFY(anteprima && anteprima->pageCount() > 0);
            pagine = anteprima->pageCount();
        } else if (auto* d = qobject_cast<QPrintDialog*>(dialogo)) {
            stampante = d->printer();
        }
        // Values are copied while the dialog is open, as neither it nor its printer need exist
        // once the click has returned.
        if (stampante) {
            documento = stampante->docName();
            pagina = stampante->pageLayout();
            risoluzione = stampante->resolution();
        }
    });
    // Returns only when the timer has closed the dialog, so the values compared below are already
    // filled in.
    finestra.findChild<QPushButton*>(QLatin1String(pulsante.constData()))->click();
    QVERIFY2(messaggi.testi().isEmpty(), qPrintable(messaggi.testi().join('\n')));
    QVERIFY(ModuloStampa::caricato());
    QCOMPARE(vista, classe);
    QCOMPARE(intestazione, titolo);
    QCOMPARE(documento, nome);
    QVERIFY(pagina.isEquivalentTo(DocumentoOfferta::impaginazione()));
    // Compared with a fresh high-resolution printer and not with a fixed number, since the figure
    // depends on the platform and its printer.
    QCOMPARE(risoluzione, QPrinter(QPrinter::HighResolution).resolution());
    if (classe == QLatin1String("QPrintPreviewDialog"))
        QCOMPARE(pagine, 1); // the typical quote is one page
    QVERIFY(finestra.isVisible());
}

// Creates the QApplication that the windows, pixmaps and dialogs need before any test runs.
QTEST_MAIN(TestStampa)
#include "test_stampa.moc"

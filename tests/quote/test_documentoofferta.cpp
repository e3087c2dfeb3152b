// The quote's document, generated as the customer receives it and read back with Debian's
// poppler-utils: the text a PDF reader extracts, the page size and count, the fonts embedded,
// the logo at its own pixels. Then the faults of the target: a read-only folder, a full disk.

#include "quote/documentoofferta.h"
#include "summary/frmcalcolo.h"
#include "tests/quote/poppler.h"
#include "tests/quote/tipica.h"

#ifdef OFFERTIX_CONDIZIONI
#include "tests/reliability/condizioni.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#endif

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace offertix;

namespace {

using Poppler::caratteri;
using Poppler::info;
using Poppler::testo;

QString poppler(const QString& programma, const QStringList& argomenti) {
    return Poppler::esegui(programma, argomenti);
}

ContenutoOfferta tipica() {
    return Tipica::contenuto(&frmCalcolo::didascalia);
}

QStringList voci(const QDir& cartella) {
    return cartella.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestDocumentoOfferta : public QObject {
    Q_OBJECT

public:
#ifdef OFFERTIX_CONDIZIONI
    static void initMain() {
        Condizioni::preparaMontaggi();
    }
#endif

private slots:
    void init() {
        QLocale::setDefault(QLocale::c());
    }
    void cleanup() {
        QLocale::setDefault(QLocale::c());
    }
    void preventivoTipico_data();
    void preventivoTipico();
    void soloIlTotale();
    void noteLunghePiuPagine();
    void ogniRigaUnaVolta_data();
    void ogniRigaUnaVolta();
    void caratteriSenzaGlifo();
    void logoSvgVettoriale();
    void nomeDelFile_data();
    void nomeDelFile();
    void destinazioneNonScrivibile();
    void discoPieno();
    void discoPienoDuranteLaScrittura_data();
    void discoPienoDuranteLaScrittura();
    void discoDiSolaLettura();
};

void TestDocumentoOfferta::preventivoTipico_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("importi"); // the eleven, in order
    QTest::newRow("italiano") << QLocale(QLocale::Italian, QLocale::Italy) << "09/03/2026"
                              << QStringList{"€ 209,54",   "€ 350,00", "€ 343,20",  "€ 1.269,60",
                                             "€ 360,00",   "€ 650,00", "€ 165,12",  "€ 120,00",
                                             "€ 3.467,46", "€ 330,23", "€ 3.797,69"};
    QTest::newRow("C") << QLocale::c() << "9 Mar 2026"
                       << QStringList{"€ 209.54",   "€ 350.00", "€ 343.20",  "€ 1,269.60",
                                      "€ 360.00",   "€ 650.00", "€ 165.12",  "€ 120.00",
                                      "€ 3,467.46", "€ 330.23", "€ 3,797.69"};
}

void TestDocumentoOfferta::preventivoTipico() {
    QFETCH(QLocale, locale);
    QFETCH(QString, data);
    QFETCH(QStringList, importi);
    QLocale::setDefault(locale);
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("Preventivo 1 Coperchio L'arco.pdf"));
    const auto pagine = DocumentoOfferta(tipica()).esportaPdf(pdf);
    QVERIFY2(pagine.ok(), qPrintable(pagine.errore()));
    // OFFERTIX_PDF_TIPICO=prefix keeps a copy (the README's picture is made from it).
    if (qEnvironmentVariableIsSet("OFFERTIX_PDF_TIPICO"))
        QFile::copy(pdf, qEnvironmentVariable("OFFERTIX_PDF_TIPICO") + QLatin1Char('-') +
                             QLatin1String(QTest::currentDataTag()) + QStringLiteral(".pdf"));
    QCOMPARE(*pagine, 1);
    // Only the PDF is left: nothing written beside it stays.
    QCOMPARE(voci(QDir(cartella.path())), QStringList{QFileInfo(pdf).fileName()});

    const QString t = testo(pdf);
    const QString righe = t.simplified();
    for (const QString& atteso :
         {QStringLiteral("Stampi Ferraresi S.r.l."), QStringLiteral("Via dell'Industria 12"),
          QStringLiteral("Partita IVA IT01234567890"), QStringLiteral("Plastiche Rossi S.p.A."),
          QStringLiteral("40100 Bologna (BO)"), QStringLiteral("Vostro riferimento: RdO 118/2026"),
          QStringLiteral("Preventivo n. 1 del %1").arg(data),
          QStringLiteral("Oggetto: stampo per Coperchio L'arco"),
          QStringLiteral("Costo totale compreso aggiuntivi"),
          QStringLiteral("Offerta valida 30 giorni dalla data"), QStringLiteral("acciaio 1.2311 bonificato"),
          QStringLiteral("saldo alla consegna"), QStringLiteral("Pagina 1 di 1")})
        QVERIFY2(righe.contains(atteso), qPrintable(atteso + QStringLiteral(" in:\n") + t));
    // Every amount in its row, in order, each with its caption before it.
    int dopo = 0;
    for (int i = 0; i < importi.size(); ++i) {
        const QString didascalia = frmCalcolo::didascalia(QStringLiteral("txt%1").arg(i + 1));
        const int d = righe.indexOf(didascalia, dopo);
        QVERIFY2(d >= 0, qPrintable(didascalia));
        const int n = righe.indexOf(importi[i], dopo);
        QVERIFY2(n >= 0, qPrintable(importi[i] + QStringLiteral(" in:\n") + t));
        dopo = d + 1;
    }
    QCOMPARE(righe.count(importi.last()), 1);

    QVERIFY2(info(pdf, "Page size").contains(QLatin1String("(A4)")), qPrintable(info(pdf, "Page size")));
    QCOMPARE(info(pdf, "Pages"), QStringLiteral("1"));
    const auto fonts = caratteri(pdf);
    QVERIFY(!fonts.isEmpty());
    for (const auto& [nome, incorporato] : fonts)
        QVERIFY2(incorporato, qPrintable(nome));

    // The logo is the picture itself, at its own 600 x 240 pixels.
    const QStringList immagini =
        poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'));
    QVERIFY2(immagini.size() >= 3, qPrintable(immagini.join(QLatin1Char('\n'))));
    const QStringList campi = immagini[2].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QVERIFY(campi.size() > 4);
    QCOMPARE(campi[3], QStringLiteral("600"));
    QCOMPARE(campi[4], QStringLiteral("240"));
}

void TestDocumentoOfferta::soloIlTotale() {
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    ContenutoOfferta c = tipica();
    c.offerta.dettagliato = false;
    c.azienda.logo.clear();
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("totale.pdf"));
    QVERIFY(DocumentoOfferta(c).esportaPdf(pdf).ok());
    const QString t = testo(pdf).simplified();
    QVERIFY2(t.contains(QStringLiteral("Costo totale compreso aggiuntivi € 3.797,69")), qPrintable(t));
    for (const char* assente : {"Costo lavorazione stampo", "€ 209,54", "Costo totale stampo", "€ 3.467,46"})
        QVERIFY2(!t.contains(QString::fromUtf8(assente)), assente);
}

void TestDocumentoOfferta::noteLunghePiuPagine() {
    ContenutoOfferta c = tipica();
    QStringList note;
    for (int i = 1; i <= 200; ++i)
        note << QStringLiteral("Riga di nota numero %1 del preventivo.").arg(i);
    c.offerta.note = note.join(QLatin1Char('\n'));
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("note.pdf"));
    const auto pagine = DocumentoOfferta(c).esportaPdf(pdf);
    QVERIFY2(pagine.ok(), qPrintable(pagine.errore()));
    QVERIFY2(*pagine >= 3, qPrintable(QString::number(*pagine)));
    QCOMPARE(info(pdf, "Pages"), QString::number(*pagine));
    QString tutto;
    for (int n = 1; n <= *pagine; ++n) {
        const QString pagina = testo(pdf, n);
        QVERIFY2(pagina.contains(QStringLiteral("Pagina %1 di %2").arg(n).arg(*pagine)), qPrintable(pagina));
        // The terms are at the foot of every page.
        QVERIFY2(pagina.simplified().contains(QLatin1String("saldo alla consegna")), qPrintable(pagina));
        tutto += pagina;
    }
    // No line of the notes lost or cut between pages.
    for (int i = 1; i <= 200; ++i)
        QVERIFY2(tutto.contains(QStringLiteral("Riga di nota numero %1 del preventivo.").arg(i)),
                 qPrintable(QString::number(i)));
}

void TestDocumentoOfferta::ogniRigaUnaVolta_data() {
    QTest::addColumn<QStringList>("note");
    QStringList brevi;
    for (int i = 1; i <= 120; ++i)
        brevi << QStringLiteral("Nota breve %1.").arg(i, 3, 10, QLatin1Char('0'));
    QTest::newRow("righe brevi") << brevi;
    // Notes that wrap over many lines each: one of them runs across a page break.
    QStringList lunghe;
    for (int i = 1; i <= 6; ++i) {
        QStringList parole;
        for (int j = 1; j <= 160; ++j)
            parole << QStringLiteral("n%1p%2").arg(i).arg(j, 3, 10, QLatin1Char('0'));
        lunghe << parole.join(QLatin1Char(' '));
    }
    QTest::newRow("righe che vanno a capo") << lunghe;
}

void TestDocumentoOfferta::ogniRigaUnaVolta() {
    QFETCH(QStringList, note);
    ContenutoOfferta c = tipica();
    c.offerta.note = note.join(QLatin1Char('\n'));
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("note.pdf"));
    const auto pagine = DocumentoOfferta(c).esportaPdf(pdf);
    QVERIFY2(pagine.ok(), qPrintable(pagine.errore()));
    QVERIFY2(*pagine >= 2, qPrintable(QString::number(*pagine)));
    // Every word of the notes is in the text of exactly one page, once: searching or copying
    // the document finds each line where the page shows it, and nowhere else.
    QHash<QString, QList<int>> dove;
    for (int n = 1; n <= *pagine; ++n)
        for (const QString& parola :
             testo(pdf, n).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            dove[parola].append(n);
    for (const QString& nota : note)
        for (const QString& parola : nota.split(QLatin1Char(' '))) {
            const QString chiave = nota.startsWith(QLatin1String("Nota breve")) ? nota.mid(11) : parola;
            QStringList pagineTrovate;
            for (const int n : dove.value(chiave))
                pagineTrovate << QString::number(n);
            QVERIFY2(pagineTrovate.size() == 1,
                     qPrintable(QStringLiteral("%1 nelle pagine: %2").arg(chiave, pagineTrovate.join(','))));
        }
}

void TestDocumentoOfferta::caratteriSenzaGlifo() {
    // Italian, German and French text, a check mark Liberation Sans lacks: all extracted as typed,
    // the check mark from a fallback font that is embedded too.
    ContenutoOfferta c = tipica();
    c.descrizione = QStringLiteral("Gehäuse «Größe» cœur – Perché ✓");
    c.offerta.cliente = QStringLiteral("Société Française d'Œuvres\nStraße 5, München");
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("glifi.pdf"));
    QVERIFY(DocumentoOfferta(c).esportaPdf(pdf).ok());
    const QString t = testo(pdf);
    for (const QString& atteso : {QStringLiteral("Oggetto: stampo per Gehäuse «Größe» cœur – Perché ✓"),
                                  QStringLiteral("Société Française d'Œuvres"),
                                  QStringLiteral("Straße 5, München"), QStringLiteral("€ 3,797.69")})
        QVERIFY2(t.contains(atteso), qPrintable(atteso + QStringLiteral(" in:\n") + t));
    const auto fonts = caratteri(pdf);
    bool riserva = false;
    for (const auto& [nome, incorporato] : fonts) {
        QVERIFY2(incorporato, qPrintable(nome));
        riserva = riserva || nome.contains(QLatin1String("DejaVu"));
    }
    QVERIFY2(riserva, "the check mark should come from a fallback font");
}

void TestDocumentoOfferta::logoSvgVettoriale() {
#ifdef OFFERTIX_SENZA_SVG
    QSKIP("this build has no Qt SVG: the logo is a PNG or JPEG picture");
#endif
    ContenutoOfferta c = tipica();
    c.azienda.logo = Tipica::logoSvg();
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("svg.pdf"));
    QVERIFY(DocumentoOfferta(c).esportaPdf(pdf).ok());
    // Drawn as paths: the file holds no picture.
    const QStringList immagini = poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                     .trimmed()
                                     .split(QLatin1Char('\n'));
    QCOMPARE(immagini.size(), 2); // the two header lines only
    QVERIFY(testo(pdf).contains(QLatin1String("Stampi Ferraresi S.r.l.")));
}

void TestDocumentoOfferta::nomeDelFile_data() {
    QTest::addColumn<qint32>("codice");
    QTest::addColumn<QString>("descrizione");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("semplice") << 17 << "Coperchio L'arco"
                              << "Preventivo 17 Coperchio L'arco.pdf";
    QTest::newRow("vietati") << 3 << "a/b\\c:d*e?f\"g<h>i|j"
                             << "Preventivo 3 a_b_c_d_e_f_g_h_i_j.pdf";
    QTest::newRow("a capo") << 4 << "due\nrighe\t"
                            << "Preventivo 4 due_righe_.pdf";
    QTest::newRow("punti in fondo") << 5 << "fine... "
                                    << "Preventivo 5 fine.pdf";
    QTest::newRow("vuota") << 6 << ""
                           << "Preventivo 6.pdf";
    QTest::newRow("accenti") << 7 << "Vaschetta perché"
                             << "Preventivo 7 Vaschetta perché.pdf";
}

void TestDocumentoOfferta::nomeDelFile() {
    QFETCH(qint32, codice);
    QFETCH(QString, descrizione);
    QFETCH(QString, atteso);
    QCOMPARE(DocumentoOfferta::nomeFile(codice, descrizione), atteso);
}

void TestDocumentoOfferta::destinazioneNonScrivibile() {
#ifndef OFFERTIX_CONDIZIONI
    QSKIP("a read-only folder is made on Linux only");
#else
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("chiusa.pdf"));
    Condizioni::SolaLettura chiusa(cartella.path());
    QVERIFY(chiusa.efficace());
    const auto esito = DocumentoOfferta(tipica()).esportaPdf(pdf);
    QVERIFY(!esito.ok());
    QVERIFY2(esito.errore().contains(QLatin1String("sola lettura")), qPrintable(esito.errore()));
    QVERIFY(voci(QDir(cartella.path())).isEmpty());
    // A folder that does not exist is named as such.
    const auto assente = DocumentoOfferta(tipica()).esportaPdf(cartella.filePath(QStringLiteral("no/x.pdf")));
    QVERIFY(!assente.ok());
    QVERIFY2(assente.errore().contains(QLatin1String("non esiste")), qPrintable(assente.errore()));
#endif
}

void TestDocumentoOfferta::discoPieno() {
#ifndef OFFERTIX_CONDIZIONI
    QSKIP("a full disk is made on Linux only");
#else
    if (!Condizioni::montaggiPossibili())
        QSKIP("this system allows no mount of the test's own: no full disk to write on");
    QTemporaryDir cartella;
    Condizioni::DiscoTmpfs disco(cartella.path(), 256);
    QVERIFY2(disco.montato(), qPrintable(disco.errore()));
    // An older quote under the same name stays as it was.
    const QString pdf = cartella.filePath(QStringLiteral("Preventivo 1 Coperchio L'arco.pdf"));
    {
        QFile vecchio(pdf);
        QVERIFY(vecchio.open(QIODevice::WriteOnly));
        vecchio.write("%PDF vecchio");
    }
    QVERIFY(disco.riempi());
    const auto esito = DocumentoOfferta(tipica()).esportaPdf(pdf);
    QVERIFY(!esito.ok());
    QVERIFY2(esito.errore().contains(QStringLiteral("il disco è pieno")), qPrintable(esito.errore()));
    QFile vecchio(pdf);
    QVERIFY(vecchio.open(QIODevice::ReadOnly));
    QCOMPARE(vecchio.readAll(), QByteArray("%PDF vecchio"));
    QStringList rimasti = voci(QDir(cartella.path()));
    rimasti.sort();
    QCOMPARE(rimasti, (QStringList{QFileInfo(pdf).fileName(), QStringLiteral("riempimento")}));
#endif
}

void TestDocumentoOfferta::discoPienoDuranteLaScrittura_data() {
    // The free space left on the disk: the new PDF (some 30 KB with its fonts) begins and then
    // finds the disk full, at its first buffer, further on, or only at its last page.
    QTest::addColumn<int>("liberiKib");
    for (const int kib : {4, 8, 12, 16, 24})
        QTest::newRow(qPrintable(QStringLiteral("%1 KiB liberi").arg(kib))) << kib;
    QTest::newRow("manca l'ultima pagina") << -1;
}

void TestDocumentoOfferta::discoPienoDuranteLaScrittura() {
#ifndef OFFERTIX_CONDIZIONI
    QSKIP("a full disk is made on Linux only");
#else
    QFETCH(int, liberiKib);
    if (!Condizioni::montaggiPossibili())
        QSKIP("this system allows no mount of the test's own: no full disk to write on");
    QTemporaryDir cartella;
    Condizioni::DiscoTmpfs disco(cartella.path(), 64);
    QVERIFY2(disco.montato(), qPrintable(disco.errore()));
    // An older quote of the same name, a whole PDF made before the disk filled.
    const QString pdf = cartella.filePath(QStringLiteral("x.pdf"));
    QVERIFY(DocumentoOfferta(tipica()).esportaPdf(pdf).ok());
    QFile vecchio(pdf);
    QVERIFY(vecchio.open(QIODevice::ReadOnly));
    const QByteArray prima = vecchio.readAll();
    vecchio.close();
    QVERIFY(prima.startsWith("%PDF"));
    ContenutoOfferta c = tipica();
    c.offerta.note = QStringLiteral("Un preventivo nuovo, che il disco non tiene.");
    qint64 liberi = qint64(liberiKib) * 1024;
    if (liberiKib < 0) {
        // Room for all of the new PDF but its last page of memory.
        QTemporaryDir altrove;
        const QString prova = altrove.filePath(QStringLiteral("prova.pdf"));
        QVERIFY(DocumentoOfferta(c).esportaPdf(prova).ok());
        liberi = (QFileInfo(prova).size() + 4095) / 4096 * 4096 - 4096;
    }
    QVERIFY(disco.riempi());
    QFile riempimento(cartella.filePath(QStringLiteral("riempimento")));
    QVERIFY(riempimento.resize(std::max<qint64>(0, riempimento.size() - liberi)));

    const auto esito = DocumentoOfferta(c).esportaPdf(pdf);
    QVERIFY2(!esito.ok(), "a PDF written to a full disk is told as written");
    QVERIFY2(esito.errore().contains(QStringLiteral("il disco è pieno")), qPrintable(esito.errore()));
    QVERIFY(vecchio.open(QIODevice::ReadOnly));
    QVERIFY2(vecchio.readAll() == prima, "the older quote changed");
    QStringList rimasti = voci(QDir(cartella.path()));
    rimasti.sort();
    QCOMPARE(rimasti, (QStringList{QStringLiteral("riempimento"), QStringLiteral("x.pdf")}));
#endif
}

void TestDocumentoOfferta::discoDiSolaLettura() {
#ifndef OFFERTIX_CONDIZIONI
    QSKIP("a read-only disk is made on Linux only");
#else
    if (!Condizioni::montaggiPossibili())
        QSKIP("this system allows no mount of the test's own: no read-only disk to write on");
    QTemporaryDir cartella;
    Condizioni::DiscoTmpfs disco(cartella.path(), 256);
    QVERIFY2(disco.montato(), qPrintable(disco.errore()));
    const QString pdf = cartella.filePath(QStringLiteral("x.pdf"));
    QVERIFY(DocumentoOfferta(tipica()).esportaPdf(pdf).ok());
    QFile vecchio(pdf);
    QVERIFY(vecchio.open(QIODevice::ReadOnly));
    const QByteArray prima = vecchio.readAll();
    vecchio.close();
    // The disk itself made read-only, as a write-protected stick or a share mounted so.
    const QByteArray punto = QFile::encodeName(cartella.path());
    QVERIFY2(mount(nullptr, punto.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0,
             std::strerror(errno));
    const auto esito = DocumentoOfferta(tipica()).esportaPdf(pdf);
    QVERIFY(!esito.ok());
    QVERIFY2(esito.errore().contains(QStringLiteral("il disco è di sola lettura")),
             qPrintable(esito.errore()));
    QVERIFY(vecchio.open(QIODevice::ReadOnly));
    QVERIFY(vecchio.readAll() == prima);
    QCOMPARE(voci(QDir(cartella.path())), QStringList{QStringLiteral("x.pdf")});
#endif
}

QTEST_MAIN(TestDocumentoOfferta)
#include "test_documentoofferta.moc"

// The customer's quote window: the two refusals before it opens, what it starts from (the
// defaults, then what was typed last for the same model), and its three ways out: the PDF, the
// printer and the preview, each storing what was typed.

#include "core/statopreventivo.h"
#include "quote/frmofferta.h"
#include "summary/frmcalcolo.h"
#include "tests/quote/poppler.h"
#include "tests/quote/tipica.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/fintimessaggi.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace offertix;

namespace {

struct Banco {
    ArchivioTemporaneo db;
    StatoPreventivo stato;
    FintiMessaggi messaggi;
    QTemporaryDir cartella;
    DialoghiOfferta dialoghi;
    std::unique_ptr<frmOfferta> finestra;

    // The typical model, its stored summary and the shop's details.
    void modelloTipico(bool conTotali = true) {
        QVERIFY(db.archivio().salvaModello({1, QStringLiteral("Coperchio L'arco")}).ok());
        if (conTotali)
            QVERIFY(db.archivio().salvaRiga(Foglio::Totali, 1, Tipica::totali()).ok());
        RigaAzienda a = Tipica::azienda();
        a.validita = 45;
        QVERIFY(db.archivio().salvaAzienda(a).ok());
        stato.CodiceModello = 1;
        stato.DescrModello = QStringLiteral("Coperchio L'arco");
    }
    bool apri() {
        finestra =
            std::make_unique<frmOfferta>(db.archivio(), stato, messaggi, &frmCalcolo::didascalia, dialoghi);
        const bool ok = finestra->carica();
        if (ok)
            finestra->show();
        return ok;
    }
    template <class T> T* c(const char* nome) { return finestra->findChild<T*>(QLatin1String(nome)); }
    void premi(const char* nome) {
        auto* p = c<QPushButton>(nome);
        QVERIFY2(p, nome);
        p->click();
    }
};

} // namespace

class TestFrmOfferta : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void rifiuti_data();
    void rifiuti();
    void descrizioneLungaNonAllarga();
    void esportaERicordaIlPreventivo();
    void esportazioneFallitaResta();
    void stampa();
    void anteprima();
    void revisioni_data();
    void revisioni();
};

void TestFrmOfferta::rifiuti_data() {
    QTest::addColumn<int>("codice"); // current model
    QTest::addColumn<bool>("totali");
    QTest::addColumn<QString>("messaggio");
    const QString nonConfermato =
        QStringLiteral("Il preventivo di questo modello non è ancora stato confermato: "
                       "aprire «4) Visualizza preventivo» e confermare !");
    QTest::newRow("nessun modello") << 0 << true << "Seleziona un modello !";
    QTest::newRow("modello eliminato") << 7 << true << "Seleziona un modello !";
    QTest::newRow("senza riepilogo") << 1 << false << nonConfermato;
}

void TestFrmOfferta::rifiuti() {
    QFETCH(int, codice);
    QFETCH(bool, totali);
    QFETCH(QString, messaggio);
    Banco b;
    b.modelloTipico(totali);
    b.stato.CodiceModello = codice;
    QVERIFY(!b.apri());
    QCOMPARE(b.messaggi.testi(), QStringList{messaggio});
    QVERIFY(!b.finestra->isVisible());
    QCOMPARE(b.db.righe(QStringLiteral("Offerta")), 0);
}

void TestFrmOfferta::esportaERicordaIlPreventivo() {
    Banco b;
    b.modelloTipico();
    QString proposto;
    const QString scelto = b.cartella.filePath(QStringLiteral("offerta cliente")); // no extension typed
    b.dialoghi.percorsoPdf = [&](QWidget*, const QString& p) {
        proposto = p;
        return scelto;
    };
    QVERIFY(b.apri());
    QCOMPARE(b.finestra->objectName(), QStringLiteral("frmOfferta"));
    QCOMPARE(b.finestra->windowTitle(), QStringLiteral("Preventivo per il cliente"));
    // The defaults of a first quote: today, the shop's validity, every amount.
    QCOMPARE(b.c<QDateEdit>("dtpData")->date(), QDate::currentDate());
    QCOMPARE(b.c<QSpinBox>("txtValidita")->value(), 45);
    QVERIFY(b.c<QRadioButton>("optDettagliato")->isChecked());
    QVERIFY(b.c<QPlainTextEdit>("txtCliente")->toPlainText().isEmpty());
    const QList<QPair<const char*, const char*>> pulsanti = {{"cmdAnteprima", "Ant&eprima"},
                                                             {"cmdStampa", "&Stampa..."},
                                                             {"cmdEsporta", "Esporta &PDF..."},
                                                             {"cmdAnnulla", "&Annulla"}};
    for (const auto& [nome, testo] : pulsanti)
        QCOMPARE(b.c<QPushButton>(nome)->text(), QString::fromUtf8(testo));

    const RigaOfferta o = Tipica::offerta();
    b.c<QPlainTextEdit>("txtCliente")->setPlainText(o.cliente);
    b.c<QLineEdit>("txtRiferimento")->setText(o.riferimento);
    b.c<QDateEdit>("dtpData")->setDate(o.data);
    b.c<QSpinBox>("txtValidita")->setValue(20);
    b.c<QPlainTextEdit>("txtNote")->setPlainText(o.note);
    b.c<QRadioButton>("optTotale")->setChecked(true);
    b.premi("cmdEsporta");
    QVERIFY2(b.messaggi.testi().isEmpty(), qPrintable(b.messaggi.testi().join(QLatin1Char('\n'))));
    // In the documents folder, or the home folder when there is none.
    const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(proposto, QDir(QFileInfo(documenti).isDir() ? documenti : QDir::homePath())
                           .filePath(QStringLiteral("Preventivo 1 Coperchio L'arco.pdf")));
    QVERIFY(!b.finestra->isVisible());

    const QString pdf = scelto + QStringLiteral(".pdf");
    const QString t = Poppler::testo(pdf).simplified();
    for (const QString& atteso :
         {QStringLiteral("Preventivo n. 1/1 del 09/03/2026"), QStringLiteral("Plastiche Rossi S.p.A."),
          QStringLiteral("Costo totale compreso aggiuntivi € 3.797,69"),
          QStringLiteral("Offerta valida 20 giorni dalla data")})
        QVERIFY2(t.contains(atteso), qPrintable(atteso + QStringLiteral(" in:\n") + t));
    QVERIFY(!t.contains(QStringLiteral("€ 209,54"))); // only the total

    // Stored with the model: the next quote of the same model starts from it.
    const RigaOfferta s = b.db.archivio().caricaOfferta(1)->value();
    QCOMPARE(s.cliente, o.cliente);
    QCOMPARE(s.data, o.data);
    QCOMPARE(s.validita, 20);
    QCOMPARE(s.dettagliato, false);
    QVERIFY(b.apri());
    QCOMPARE(b.c<QPlainTextEdit>("txtCliente")->toPlainText(), o.cliente);
    QCOMPARE(b.c<QLineEdit>("txtRiferimento")->text(), o.riferimento);
    QCOMPARE(b.c<QDateEdit>("dtpData")->date(), o.data);
    QCOMPARE(b.c<QSpinBox>("txtValidita")->value(), 20);
    QCOMPARE(b.c<QPlainTextEdit>("txtNote")->toPlainText(), o.note);
    QVERIFY(b.c<QRadioButton>("optTotale")->isChecked());

    // "&Annulla" stores nothing.
    b.c<QPlainTextEdit>("txtCliente")->setPlainText(QStringLiteral("Un altro"));
    b.premi("cmdAnnulla");
    QCOMPARE(b.db.archivio().caricaOfferta(1)->value().cliente, o.cliente);
}

void TestFrmOfferta::esportazioneFallitaResta() {
    Banco b;
    b.modelloTipico();
    const QString scelto = b.cartella.filePath(QStringLiteral("manca/preventivo.pdf"));
    b.dialoghi.percorsoPdf = [&](QWidget*, const QString&) { return scelto; };
    QVERIFY(b.apri());
    b.c<QPlainTextEdit>("txtCliente")->setPlainText(QStringLiteral("Cliente"));
    b.premi("cmdEsporta");
    const QStringList testi = b.messaggi.prendi();
    QCOMPARE(testi.size(), 1);
    QVERIFY2(testi.first().startsWith(QStringLiteral("Impossibile esportare il preventivo in ")) &&
                 testi.first().contains(QStringLiteral("non esiste")),
             qPrintable(testi.first()));
    QVERIFY(b.finestra->isVisible());
    QCOMPARE(b.c<QPlainTextEdit>("txtCliente")->toPlainText(), QStringLiteral("Cliente"));
    // A dialog given up writes nothing.
    b.dialoghi.percorsoPdf = [&](QWidget*, const QString&) { return QString(); };
    QVERIFY(b.apri());
    b.premi("cmdEsporta");
    QVERIFY(b.messaggi.testi().isEmpty());
    QVERIFY(b.finestra->isVisible());
}

void TestFrmOfferta::stampa() {
    Banco b;
    b.modelloTipico();
    // The printer the user picks: here one that writes PDF, so what was printed can be read.
    const QString pdf = b.cartella.filePath(QStringLiteral("stampato.pdf"));
    bool stampare = false;
    b.dialoghi.stampante = [&](QWidget*, QPrinter& stampante) {
        stampante.setOutputFormat(QPrinter::PdfFormat);
        stampante.setOutputFileName(pdf);
        return stampare;
    };
    QVERIFY(b.apri());
    b.c<QPlainTextEdit>("txtCliente")->setPlainText(QStringLiteral("Ditta Stampata"));
    b.premi("cmdStampa");
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(b.finestra->isVisible());
    stampare = true;
    b.premi("cmdStampa");
    QVERIFY(!b.finestra->isVisible());
    QVERIFY(b.messaggi.testi().isEmpty());
    QCOMPARE(Poppler::info(pdf, "Pages"), QStringLiteral("1"));
    QVERIFY(Poppler::info(pdf, "Page size").contains(QLatin1String("A4")));
    const QString t = Poppler::testo(pdf).simplified();
    QVERIFY2(t.contains(QLatin1String("Ditta Stampata")) && t.contains(QStringLiteral("€ 1.269,60")),
             qPrintable(t));
}

void TestFrmOfferta::anteprima() {
    // The real preview dialog, painted and closed.
    Banco b;
    b.modelloTipico();
    QVERIFY(b.apri());
    bool vista = false;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget()));
        vista = true;
        QApplication::activeModalWidget()->close();
    });
    b.premi("cmdAnteprima");
    QVERIFY(vista);
    QVERIFY(b.messaggi.testi().isEmpty());
    QVERIFY(b.finestra->isVisible());
    QVERIFY(b.db.archivio().caricaOfferta(1)->has_value());
}

void TestFrmOfferta::revisioni_data() {
    QTest::addColumn<int>("scelta"); // the revision chosen, 0 to keep the default
    QTest::addColumn<int>("senza");  // 1: the model's revisions removed; 2: their table unreadable
    QTest::addColumn<QString>("titolo");
    QTest::addColumn<QString>("totale");
    QTest::newRow("l'ultima") << 0 << 0 << "Preventivo n. 1/2 del 09/03/2026"
                              << "Costo totale compreso aggiuntivi € 3.900,00";
    QTest::newRow("la prima, con i suoi importi") << 1 << 0 << "Preventivo n. 1/1 del 09/03/2026"
                                                  << "Costo totale compreso aggiuntivi € 3.797,69";
    QTest::newRow("nessuna revisione") << 0 << 1 << "Preventivo n. 1 del 09/03/2026"
                                       << "Costo totale compreso aggiuntivi € 3.900,00";
    QTest::newRow("revisioni illeggibili") << 0 << 2 << "Preventivo n. 1 del 09/03/2026"
                                           << "Costo totale compreso aggiuntivi € 3.900,00";
}

void TestFrmOfferta::revisioni() {
    QFETCH(int, scelta);
    QFETCH(int, senza);
    QFETCH(QString, titolo);
    QFETCH(QString, totale);
    Banco b;
    b.modelloTipico();
    Riga altro = Tipica::totali();
    altro.insert(QStringLiteral("v11"), 3900.0);
    QVERIFY(b.db.archivio().salvaRiga(Foglio::Totali, 1, altro).ok());
    if (senza == 1)
        b.db.sql(QStringLiteral("DELETE FROM Revisioni"));
    if (senza == 2)
        b.db.sql(QStringLiteral("DROP TABLE Revisioni"));
    const QString scelto = b.cartella.filePath(QStringLiteral("rev.pdf"));
    b.dialoghi.percorsoPdf = [&](QWidget*, const QString&) { return scelto; };
    QVERIFY(b.apri());
    QCOMPARE(b.finestra->contenuto().revisione, senza ? 0 : 2);
    if (scelta > 0)
        QVERIFY(b.finestra->scegliRevisione(scelta));
    QVERIFY(!b.finestra->scegliRevisione(7));
    b.c<QDateEdit>("dtpData")->setDate(QDate(2026, 3, 9));
    b.premi("cmdEsporta");
    QVERIFY2(b.messaggi.testi().isEmpty(), qPrintable(b.messaggi.testi().join(QLatin1Char('\n'))));
    const QString t = Poppler::testo(scelto).simplified();
    QVERIFY2(t.contains(titolo), qPrintable(t));
    QVERIFY2(t.contains(totale), qPrintable(t));
}

// A long description wraps in the title: the window keeps its width, on the screen, with every
// button inside it, and the whole title readable.
void TestFrmOfferta::descrizioneLungaNonAllarga() {
    Banco b;
    b.modelloTipico();
    const QString lunga = QStringLiteral("Stampo a due cavità per coperchio di contenitore alimentare in "
                                         "polipropilene caricato talco con inserti filettati, carrelli laterali, "
                                         "raffreddamento conformato e iniezione a canale caldo");
    QVERIFY(lunga.size() > 180);
    QVERIFY(b.db.archivio().salvaModello({1, lunga}).ok());
    b.stato.DescrModello = lunga;
    QVERIFY(b.apri());
    QVERIFY(QTest::qWaitForWindowExposed(b.finestra.get()));
    const QRect schermo = b.finestra->screen()->availableGeometry();
    QVERIFY2(b.finestra->frameGeometry().width() <= std::min(schermo.width(), 1366),
             qPrintable(QString::number(b.finestra->frameGeometry().width())));
    for (const char* nome : {"cmdAnteprima", "cmdStampa", "cmdEsporta", "cmdAnnulla"}) {
        auto* p = b.c<QPushButton>(nome);
        QVERIFY2(b.finestra->rect().contains(QRect(p->mapTo(b.finestra.get(), QPoint(0, 0)), p->size())), nome);
    }
    auto* titolo = b.c<QLabel>("lblModello");
    QVERIFY(titolo->text().endsWith(QStringLiteral("canale caldo")));
    QVERIFY(titolo->height() >= titolo->heightForWidth(titolo->width()));
}

QTEST_MAIN(TestFrmOfferta)
#include "test_frmofferta.moc"

// The field tables of the three sheets and of the summary against what reads them: the window
// that shows each field under its caption, in its frame, on its page; the load and confirm that
// move each field to its own column; the export whose headers name each column.

#include "core/campofoglio.h"
#include "register/esportazione.h"
#include "sheets/calcolocosti.h"
#include "sheets/calcololavorazioni.h"
#include "sheets/calcolomateriali.h"
#include "store/archivio.h"
#include "summary/riepilogo.h"
#include "tests/support/archiviotemporaneo.h"
#include "tests/support/banco.h"
#include "ui/campi.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace offertix;

Q_DECLARE_METATYPE(offertix::Finestra)
Q_DECLARE_METATYPE(const offertix::TabellaCampi*)

class TestTabelleCampi : public QObject {
    Q_OBJECT
private slots:
    void testoLetto_data();
    void testoLetto();
    void intestazioni();
    void finestra_data();
    void finestra();
    void colonne_data();
    void colonne();
};

void TestTabelleCampi::testoLetto_data() {
    QTest::addColumn<QString>("didascalia");
    QTest::addColumn<QString>("letto");
    QTest::newRow("mnemonico") << "&Lavorazioni matrice"
                               << "Lavorazioni matrice";
    QTest::newRow("mnemonico in mezzo") << "Costo &totale"
                                        << "Costo totale";
    QTest::newRow("e commerciale") << "Carrelli && stampi"
                                   << "Carrelli & stampi";
    QTest::newRow("spazi in coda") << "Costo lavorazione  "
                                   << "Costo lavorazione";
    QTest::newRow("accenti") << "Profondità di fresatura"
                             << "Profondità di fresatura";
    QTest::newRow("e commerciale in coda") << "Tempo &"
                                           << "Tempo &";
}

void TestTabelleCampi::testoLetto() {
    QFETCH(QString, didascalia);
    QFETCH(QString, letto);
    QCOMPARE(CampiFoglio::testoLetto(didascalia.toUtf8().constData()), letto);
}

// Every sheet column keeps the header it always had: spreadsheets built on earlier exports find
// their columns by it.
void TestTabelleCampi::intestazioni() {
    QFile f(QStringLiteral(OFFERTIX_INTESTAZIONI));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QHash<QString, QString> attese;
    for (const QByteArray& riga : f.readAll().split('\n')) {
        if (riga.isEmpty() || riga.startsWith('#'))
            continue;
        const QList<QByteArray> parti = riga.split('\t');
        QCOMPARE(parti.size(), 2);
        attese.insert(QString::fromUtf8(parti[0]), QString::fromUtf8(parti[1]));
    }
    const QList<ColonnaEsportata> colonne = Archivio::colonneEsportate();
    const QStringList testata = Esportazione::intestazioni();
    int fogli = 0;
    for (int i = 0; i < colonne.size(); ++i) {
        const QString chiave = colonne[i].tabella + QLatin1Char('.') + colonne[i].colonna;
        if (!QStringList{"Lavorazioni", "Materiali", "Costi", "Totali"}.contains(colonne[i].tabella))
            continue;
        ++fogli;
        QVERIFY2(attese.contains(chiave), qPrintable(chiave));
        QCOMPARE(testata[i], attese.value(chiave));
    }
    QCOMPARE(fogli, attese.size());
}

void TestTabelleCampi::finestra_data() {
    QTest::addColumn<Finestra>("finestra");
    QTest::addColumn<const TabellaCampi*>("tabella");
    QTest::newRow("frmLavorazioni") << Finestra::Lavorazioni << &Lavorazioni::Tabella;
    QTest::newRow("frmMateriali") << Finestra::Materiali << &Materiali::Tabella;
    QTest::newRow("frmCosti") << Finestra::Costi << &Costi::Tabella;
    QTest::newRow("frmCalcolo") << Finestra::Calcolo << &Riepilogo::Tabella;
}

// Each field of the table is the window's: with its caption on the same row left of it (or just above it),
// in the frame and on the page the table names, by name and caption; each option in its frame;
// and the window has no text field the table leaves out.
void TestTabelleCampi::finestra() {
    QFETCH(Finestra, finestra);
    QFETCH(const TabellaCampi*, tabella);
    ArchivioTemporaneo db;
    Banco banco(db.archivio());
    banco.apri(finestra);
    QWidget* w = banco.finestra();
    QCOMPARE(w->windowTitle(), QString::fromUtf8(tabella->titolo));

    // The frame and the page that hold a control, as the window has them.
    const auto dove = [w](const QWidget* controllo, const QGroupBox*& cornice, const QWidget*& pagina,
                          QString& titoloPagina) {
        cornice = nullptr;
        pagina = nullptr;
        for (const QWidget* p = controllo->parentWidget(); p && p != w; p = p->parentWidget()) {
            if (!cornice)
                cornice = qobject_cast<const QGroupBox*>(p);
            if (const auto* schede = qobject_cast<const QTabWidget*>(p))
                for (int i = 0; i < schede->count(); ++i)
                    if (schede->widget(i)->isAncestorOf(controllo)) {
                        pagina = schede->widget(i);
                        titoloPagina = schede->tabText(i);
                    }
        }
    };
    const auto stessoPosto = [&](const QWidget* controllo, const Cornice* cornice, const Pagina* pagina) {
        const QGroupBox* c = nullptr;
        const QWidget* p = nullptr;
        QString titolo;
        dove(controllo, c, p, titolo);
        QCOMPARE(c ? c->objectName() : QString(), cornice ? QString::fromLatin1(cornice->nome) : QString());
        QCOMPARE(c ? c->title() : QString(), cornice ? QString::fromUtf8(cornice->titolo) : QString());
        QCOMPARE(p ? p->objectName() : QString(), pagina ? QString::fromLatin1(pagina->nome) : QString());
        QCOMPARE(titolo, pagina ? QString::fromUtf8(pagina->titolo) : QString());
    };

    QStringList nomi;
    for (const CampoFoglio* c : tabella->campi) {
        nomi << QString::fromLatin1(c->nome);
        auto* campo = w->findChild<QLineEdit*>(nomi.last());
        QVERIFY2(campo, c->nome);
        stessoPosto(campo, c->cornice, c->pagina);
        if (QTest::currentTestFailed())
            QFAIL(c->nome);
        bool accanto = false;
        for (const QLabel* l : campo->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            accanto = accanto || (l->text() == QString::fromUtf8(c->didascalia) &&
                                  ((l->y() == campo->y() && l->x() < campo->x()) ||
                                   (l->x() == campo->x() && l->geometry().bottom() < campo->y())));
        QVERIFY2(accanto, c->nome);
    }
    for (const Scelta* s : tabella->scelte)
        for (const Opzione& o : s->opzioni) {
            auto* b = w->findChild<QRadioButton*>(QString::fromLatin1(o.nome));
            QVERIFY2(b, o.nome);
            QCOMPARE(b->text(), QString::fromUtf8(o.didascalia));
            stessoPosto(b, s->cornice, s->pagina);
        }
    nomi.sort();
    QStringList campi = banco.campi();
    campi.sort();
    QCOMPARE(nomi, campi);
}

void TestTabelleCampi::colonne_data() {
    finestra_data();
}

// The table holds each stored value column of its sheet once, and the load and the confirm move
// each field's text to that field's column and back, not to a neighbour's.
void TestTabelleCampi::colonne() {
    QFETCH(const TabellaCampi*, tabella);
    QStringList colonne;
    for (const CampoFoglio* c : tabella->campi)
        colonne << QString::fromLatin1(c->colonna);
    for (const Scelta* s : tabella->scelte)
        colonne << QString::fromLatin1(s->colonna);
    // Registers written before keep field txtN in column vN: a field moved to another column
    // would load another field's value.
    for (const CampoFoglio* c : tabella->campi)
        QCOMPARE(QString::fromLatin1(c->colonna), QLatin1Char('v') + QString::fromLatin1(c->nome).mid(3));
    QStringList archivio = Archivio::colonne(tabella->foglio);
    archivio.sort();
    colonne.sort();
    QCOMPARE(colonne, archivio);

    // Each field holds a number of its own: its place in the table.
    Testi testi;
    for (qsizetype i = 0; i < qsizetype(tabella->campi.size()); ++i)
        testi.insert(QString::fromLatin1(tabella->campi[i]->nome), QString::number(i + 1));
    Riga riga;
    QVERIFY(!Campi::riga(testi, *tabella, riga));
    QCOMPARE(riga.size(), qsizetype(tabella->campi.size()));
    for (qsizetype i = 0; i < qsizetype(tabella->campi.size()); ++i)
        QCOMPARE(riga.value(QString::fromLatin1(tabella->campi[i]->colonna)), std::optional<double>(i + 1));

    QWidget finestra;
    for (const CampoFoglio* c : tabella->campi)
        (new QLineEdit(&finestra))->setObjectName(QString::fromLatin1(c->nome));
    Campi::mostra(&finestra, *tabella, riga);
    QCOMPARE(Campi::leggi(&finestra), testi);

    // A text that is not a number names its field, and stores nothing.
    const QString ultimo = QString::fromLatin1(tabella->campi.back()->nome);
    testi[ultimo] = QStringLiteral("x");
    Riga intatta = riga;
    const auto guasto = Campi::riga(testi, *tabella, riga);
    QVERIFY(guasto);
    QCOMPARE(guasto->campo, ultimo);
    QCOMPARE(riga, intatta);
}

QTEST_MAIN(TestTabelleCampi)
#include "test_tabellecampi.moc"

// An "Acquisisci" button that reads from a part file: dropped on it, or chosen with "Leggi da
// file..." from its context menu. The button's own slot does the reading, through the real
// Selettore and the real offertix-parte, so the file takes the CAD application's place
// exactly for that one press.

#include "cad/letturecad.h"
#include "cad/selettore.h"
#include "tests/support/fintimessaggi.h"
#include "tests/cad/partiprova.h"
#include "sheets/letturadafile.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace offertix;

namespace {

// The CAD application, not running.
class Spento : public cad::Automazione {
public:
    QString applicazione() const override { return QStringLiteral("FreeCAD"); }
    std::optional<cad::Oggetto> collega() override { return std::nullopt; }
    std::optional<cad::Oggetto> documentoAttivo(cad::Oggetto) override { return std::nullopt; }
    std::optional<cad::Oggetto> modelli(cad::Oggetto, qint16) override { return std::nullopt; }
    std::optional<cad::Oggetto> corpo(cad::Oggetto) override { return std::nullopt; }
    std::optional<double> volume(cad::Oggetto) override { return std::nullopt; }
    std::optional<cad::Oggetto> facce(cad::Oggetto, qint16) override { return std::nullopt; }
    std::optional<qint32> conta(cad::Oggetto) override { return std::nullopt; }
    std::optional<cad::Oggetto> faccia(cad::Oggetto, qint32) override { return std::nullopt; }
    std::optional<double> area(cad::Oggetto) override { return std::nullopt; }
    void rilascia(cad::Oggetto) override {}
};

// Drops the given URLs on a widget, as the window system would.
bool lascia(QWidget* w, const QList<QUrl>& urls) {
    QMimeData dati;
    dati.setUrls(urls);
    const QPointF dove(w->width() / 2.0, w->height() / 2.0);
    QDragEnterEvent entra(dove.toPoint(), Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &entra);
    if (!entra.isAccepted())
        return false;
    QDropEvent lascia(dove, Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &lascia);
    return lascia.isAccepted();
}

} // namespace

class TestLetturaDaFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void trascinato();
    void fileGuasto();
    void trascinamentiRifiutati();
    void menuLeggiDaFile();
    void soloSuUnSelettore();

private:
    QString parte(const QString& nome) {
        const QString p = m_cartella->filePath(nome);
        return prova::scriviParte(prova::Forma::Scatola, prova::Unita::Mm, QFile::encodeName(p).toStdString())
                   ? p
                   : QString();
    }

    std::unique_ptr<QTemporaryDir> m_cartella;
    Spento m_spento;
    std::unique_ptr<cad::Selettore> m_cad;
    FintiMessaggi m_messaggi;
    std::unique_ptr<QWidget> m_foglio;
    QPushButton* m_pulsante = nullptr;
    QLineEdit* m_campo = nullptr;
};

void TestLetturaDaFile::init() {
    m_cartella = std::make_unique<QTemporaryDir>();
    QVERIFY(m_cartella->isValid());
    m_cad = std::make_unique<cad::Selettore>(m_spento, QStringLiteral(OFFERTIX_PARTE));
    m_foglio = std::make_unique<QWidget>();
    m_pulsante = new QPushButton(QStringLiteral("Acquisisci"), m_foglio.get());
    m_campo = new QLineEdit(m_foglio.get());
    // What a machining sheet's button does: a reading into its field.
    connect(m_pulsante, &QPushButton::clicked, m_foglio.get(),
            [this] { m_campo->setText(QString::number(LeggiVolume(*m_cad, m_messaggi))); });
    LetturaDaFile::installa(m_pulsante, *m_cad);
    m_foglio->show();
    m_messaggi.prendi();
}

void TestLetturaDaFile::cleanup() {
    m_foglio.reset();
    m_cad.reset();
    QCOMPARE(m_messaggi.testi(), QStringList{});
}

void TestLetturaDaFile::trascinato() {
    const QString file = parte(QStringLiteral("scatola.step"));
    QVERIFY(!file.isEmpty());
    QVERIFY(m_pulsante->acceptDrops());
    QVERIFY(lascia(m_pulsante, {QUrl::fromLocalFile(file)}));
    QTRY_COMPARE(m_campo->text(), QStringLiteral("2"));
    // The press after it asks the CAD application again.
    m_pulsante->click();
    QCOMPARE(m_campo->text(), QStringLiteral("0"));
    QCOMPARE(m_messaggi.prendi(), QStringList{QStringLiteral("FreeCAD deve essere attivo !")});
    QCOMPARE(m_cad->cartella(), m_cartella->path());
}

void TestLetturaDaFile::fileGuasto() {
    const QString file = m_cartella->filePath(QStringLiteral("lettera.step"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Gentile cliente\n");
    f.close();
    m_campo->setText(QStringLiteral("5"));
    QVERIFY(lascia(m_pulsante, {QUrl::fromLocalFile(file)}));
    QTRY_COMPARE(m_campo->text(), QStringLiteral("0"));
    const QStringList testi = m_messaggi.prendi();
    QCOMPARE(testi.size(), 1);
    QVERIFY2(testi[0].startsWith(QLatin1String("Impossibile leggere il file lettera.step: ")),
             qPrintable(testi[0]));
    // The window is still usable.
    QVERIFY(m_pulsante->isEnabled());
}

void TestLetturaDaFile::trascinamentiRifiutati() {
    const QString a = parte(QStringLiteral("a.step"));
    const QString b = parte(QStringLiteral("b.step"));
    m_campo->setText(QStringLiteral("5"));
    QVERIFY(!lascia(m_pulsante, {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
    QVERIFY(!lascia(m_pulsante, {QUrl(QStringLiteral("https://example.com/pezzo.step"))}));
    m_pulsante->setEnabled(false);
    QVERIFY(!lascia(m_pulsante, {QUrl::fromLocalFile(a)}));
    QTest::qWait(50);
    QCOMPARE(m_campo->text(), QStringLiteral("5"));
}

void TestLetturaDaFile::menuLeggiDaFile() {
    const QString file = parte(QStringLiteral("scatola.brep"));
    QVERIFY(!file.isEmpty());
    m_cad->impostaCartella(m_cartella->path());
    bool menuVisto = false;
    QString nomeDialogo, cartellaDialogo, filtroDialogo;
    QStringList paroleDialogo;
    QTimer* cerca = nullptr;
    bool risposto = false;
    // The menu, then the dialog, each answered once it is open.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(QApplication::activePopupWidget());
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Leggi da file..."));
        menuVisto = true;
        // The dialog comes from the event loop once the menu has gone: looked for until then,
        // and answered once. Should it stay open after the answer (or answer with a box of its
        // own), it is closed, so that the checks below say what went wrong.
        cerca = new QTimer(this);
        connect(cerca, &QTimer::timeout, this, [&] {
            QWidget* aperto = QApplication::activeModalWidget();
            if (risposto) {
                if (auto* d = qobject_cast<QDialog*>(aperto))
                    d->reject();
                else if (!aperto)
                    cerca->stop();
                return;
            }
            auto* dialogo = qobject_cast<QFileDialog*>(aperto);
            if (!dialogo)
                return;
            risposto = true;
            nomeDialogo = dialogo->objectName();
            cartellaDialogo = dialogo->directory().absolutePath();
            filtroDialogo = dialogo->nameFilters().join(QLatin1String(";;"));
            for (const auto etichetta : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType,
                                         QFileDialog::Accept, QFileDialog::Reject})
                paroleDialogo << dialogo->labelText(etichetta);
            // The name typed where the user types it: the dialog's own selectFile leaves that
            // field alone once it has the focus, which a busy machine may give it first.
            if (auto* nome = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                nome->setText(QFileInfo(file).fileName());
            else
                dialogo->selectFile(file);
            QMetaObject::invokeMethod(dialogo, "accept");
        });
        cerca->start(20);
        menu->actions().first()->trigger();
        menu->close();
    });
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), m_pulsante->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(m_pulsante, &e);
    QTRY_COMPARE_WITH_TIMEOUT(m_campo->text(), QStringLiteral("2"), 20000);
    delete cerca;
    QVERIFY(menuVisto);
    QCOMPARE(nomeDialogo, QStringLiteral("dlgLeggiDaFile"));
    QCOMPARE(cartellaDialogo, QDir(m_cartella->path()).absolutePath());
    QCOMPARE(filtroDialogo, LetturaDaFile::filtro());
    // Its own words in Italian, whatever translations of Qt are installed.
    QCOMPARE(paroleDialogo, (QStringList{QStringLiteral("Cerca in:"), QStringLiteral("Nome del file:"),
                                         QStringLiteral("Tipo di file:"), QStringLiteral("Apri"),
                                         QStringLiteral("Annulla")}));
    QVERIFY(filtroDialogo.contains(QLatin1String("*.step")) &&
            filtroDialogo.contains(QLatin1String("*.iges")) &&
            filtroDialogo.contains(QLatin1String("*.brep")));
}

void TestLetturaDaFile::soloSuUnSelettore() {
    QPushButton altro(QStringLiteral("Acquisisci"));
    LetturaDaFile::installa(&altro, m_spento);
    QVERIFY(!altro.acceptDrops());
}

QTEST_MAIN(TestLetturaDaFile)
#include "test_letturadafile.moc"

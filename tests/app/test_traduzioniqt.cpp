// Qt's own dialogs speak the user's language: the non-native file dialog, which is what the
// program shows on a desktop without a platform dialog, says "Annulla" in an Italian session,
// follows the program's language, and goes back to Qt's English once the translations go.

#include "app/traduzioniqt.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace offertix;

namespace {

// Every text of the dialog's buttons and labels, as the user reads them.
QStringList testi(QFileDialog& dialogo) {
    QStringList elenco;
    for (const QPushButton* p : dialogo.findChildren<QPushButton*>())
        elenco << p->text();
    for (const QLabel* l : dialogo.findChildren<QLabel*>())
        elenco << l->text();
    return elenco;
}

std::unique_ptr<QFileDialog> dialogo() {
    auto d = std::make_unique<QFileDialog>(nullptr, QStringLiteral("Apri"), QDir::homePath());
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setFileMode(QFileDialog::ExistingFile);
    return d;
}

} // namespace

class TestTraduzioniQt : public QObject {
    Q_OBJECT
private slots:
    void dialogoNellaLingua_data() {
        QTest::addColumn<QString>("lingua");
        QTest::addColumn<bool>("installate");
        QTest::addColumn<QString>("annulla");
        QTest::addColumn<QString>("cercaIn");
        QTest::newRow("italiano") << QStringLiteral("it_IT") << true << QStringLiteral("Annulla")
                                  << QStringLiteral("Cerca in:");
#ifdef Q_OS_WIN
        // The Windows program carries Qt's Italian only: another language leaves Qt's English,
        // not the Italian file beside it.
        QTest::newRow("tedesco") << QStringLiteral("de_DE") << false << QStringLiteral("Cancel")
                                 << QStringLiteral("Look in:");
#else
        QTest::newRow("tedesco") << QStringLiteral("de_DE") << true << QStringLiteral("Abbrechen")
                                 << QStringLiteral("Suchen in:");
#endif
        // Qt's own words where there is no language, with no file looked for.
        QTest::newRow("C") << QStringLiteral("C") << false << QStringLiteral("Cancel")
                           << QStringLiteral("Look in:");
    }
    void dialogoNellaLingua() {
        QFETCH(QString, lingua);
        QFETCH(bool, installate);
        QFETCH(QString, annulla);
        QFETCH(QString, cercaIn);
        const TraduzioniQt traduzioni{QLocale(lingua)};
        QCOMPARE(traduzioni.installate(), installate);
        auto d = dialogo();
        const QStringList mostrati = testi(*d);
        QVERIFY2(mostrati.contains(annulla), qPrintable(mostrati.join(QLatin1String(" | "))));
        QVERIFY2(mostrati.contains(cercaIn), qPrintable(mostrati.join(QLatin1String(" | "))));
    }

    // The session is Italian (set before the application, below): with no argument the
    // translations follow it, and they go with the object.
    void dallaSessioneEFinoAllaFine() {
        {
            const TraduzioniQt traduzioni;
            QVERIFY(traduzioni.installate());
            QVERIFY(testi(*dialogo()).contains(QStringLiteral("Annulla")));
        }
        const QStringList dopo = testi(*dialogo());
        QVERIFY2(dopo.contains(QStringLiteral("Cancel")), qPrintable(dopo.join(QLatin1String(" | "))));
        QVERIFY(!dopo.contains(QStringLiteral("Annulla")));
    }

    // The program's language is the default locale: set to German, Qt speaks German. (The
    // Windows program carries only Italian: set to English in the Italian session, Qt stays
    // English.)
    void seguonoLaLinguaDelProgramma() {
#ifdef Q_OS_WIN
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString atteso = QStringLiteral("Cancel");
#else
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString atteso = QStringLiteral("Abbrechen");
#endif
        {
            const TraduzioniQt traduzioni;
            const QStringList mostrati = testi(*dialogo());
            QVERIFY2(mostrati.contains(atteso), qPrintable(mostrati.join(QLatin1String(" | "))));
            QVERIFY(!mostrati.contains(QStringLiteral("Annulla")));
        }
        QLocale::setDefault(QLocale::system());
    }

    // A Qt message box's standard buttons, as Qt names them (the program's own boxes name
    // theirs; a box Qt shows by itself does not).
    void pulsantiDelMessaggio() {
        const TraduzioniQt traduzioni{QLocale(QStringLiteral("it_IT"))};
        QVERIFY(traduzioni.installate());
        QMessageBox box(QMessageBox::Question, QStringLiteral("Offertix"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Sì"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&No"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Annulla"));
    }
};

int main(int argc, char* argv[]) {
    // An Italian session, as an estimator's: Qt reads it when the application starts.
    qputenv("LC_ALL", "it_IT.UTF-8");
    qputenv("LANG", "it_IT.UTF-8");
    qunsetenv("LANGUAGE");
    QApplication app(argc, argv);
    TestTraduzioniQt prova;
    return QTest::qExec(&prova, argc, argv);
}

#include "test_traduzioniqt.moc"

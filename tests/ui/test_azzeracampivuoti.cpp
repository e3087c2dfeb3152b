// The zero-fill: only text fields named exactly "txt..." whose text is exactly empty become
// "0", at every depth of the window.

#include "ui/azzeracampivuoti.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace offertix;

class TestAzzeraCampiVuoti : public QObject {
    Q_OBJECT

private slots:
    void soloICampiTxtVuoti();
};

void TestAzzeraCampiVuoti::soloICampiTxtVuoti() {
    QWidget finestra;
    auto campo = [](QWidget* genitore, const char* nome, const char* testo) {
        auto* c = new QLineEdit(QString::fromUtf8(testo), genitore);
        c->setObjectName(QLatin1String(nome));
        return c;
    };
    auto* schede = new QTabWidget(&finestra);
    auto* pagina = new QWidget;
    schede->addTab(pagina, QStringLiteral("uno"));
    auto* cornice = new QGroupBox(pagina);
    QLineEdit* inPagina = campo(cornice, "txt5", "");
    QLineEdit* inAltraPagina = campo(nullptr, "txt6", "");
    schede->addTab(inAltraPagina, QStringLiteral("due"));
    QLineEdit* blank = campo(&finestra, "txt1", " ");
    QLineEdit* maiuscolo = campo(&finestra, "Txt1", "");
    QLineEdit* altroNome = campo(&finestra, "Text2", "");
    QLineEdit* pieno = campo(&finestra, "txt3", "12,5");
    auto* etichetta = new QLabel(&finestra);
    etichetta->setObjectName(QStringLiteral("txt9"));

    AzzeraCampiVuoti(&finestra);

    QCOMPARE(inPagina->text(), QStringLiteral("0"));
    QCOMPARE(inAltraPagina->text(), QStringLiteral("0"));
    QCOMPARE(blank->text(), QStringLiteral(" "));
    QCOMPARE(maiuscolo->text(), QString());
    QCOMPARE(altroNome->text(), QString());
    QCOMPARE(pieno->text(), QStringLiteral("12,5"));
    QCOMPARE(etichetta->text(), QString());
}

QTEST_MAIN(TestAzzeraCampiVuoti)
#include "test_azzeracampivuoti.moc"

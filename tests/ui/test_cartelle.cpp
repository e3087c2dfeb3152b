// Where the file dialogs start: the documents folder (the pictures folder for a logo) when it
// exists, wherever the desktop names it, else the home folder; never a folder that does not
// exist, which the dialog would replace with the current folder (the program's data folder) or
// show as a file name.

#include "ui/cartelle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace offertix;

class TestCartelle : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_casa = std::make_unique<QTemporaryDir>();
        QVERIFY(m_casa->isValid());
        m_vecchie = {qgetenv("HOME"), qgetenv("XDG_CONFIG_HOME")};
        qputenv("HOME", QFile::encodeName(m_casa->path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_casa->filePath(QStringLiteral(".config"))));
    }
    void cleanup() {
        qputenv("HOME", m_vecchie.first);
        if (m_vecchie.second.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_vecchie.second);
        m_casa.reset();
    }

    void partenza_data() {
        QTest::addColumn<QString>("cartelleUtente"); // user-dirs.dirs, empty for none
        QTest::addColumn<QStringList>("presenti");    // folders made under the home folder
        QTest::addColumn<QString>("documenti");       // expected, under the home folder
        QTest::addColumn<QString>("immagini");
        QTest::newRow("nessuna cartella") << QString() << QStringList{} << QString() << QString();
        QTest::newRow("Documents") << QString() << QStringList{QStringLiteral("Documents")}
                                   << QStringLiteral("Documents") << QStringLiteral("Documents");
        QTest::newRow("Documents e Pictures")
            << QString() << QStringList{QStringLiteral("Documents"), QStringLiteral("Pictures")}
            << QStringLiteral("Documents") << QStringLiteral("Pictures");
        QTest::newRow("solo Pictures") << QString() << QStringList{QStringLiteral("Pictures")} << QString()
                                       << QStringLiteral("Pictures");
        // An Italian desktop names them in Italian.
        const QString italiane = QStringLiteral("XDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n"
                                                "XDG_PICTURES_DIR=\"$HOME/Immagini\"\n");
        QTest::newRow("Documenti e Immagini")
            << italiane << QStringList{QStringLiteral("Documenti"), QStringLiteral("Immagini")}
            << QStringLiteral("Documenti") << QStringLiteral("Immagini");
        QTest::newRow("Documenti nominata ma assente")
            << italiane << QStringList{QStringLiteral("Documents")} << QString() << QString();
    }
    void partenza() {
        QFETCH(QString, cartelleUtente);
        QFETCH(QStringList, presenti);
        QFETCH(QString, documenti);
        QFETCH(QString, immagini);
        const QDir casa(m_casa->path());
        if (!cartelleUtente.isEmpty()) {
            QVERIFY(casa.mkpath(QStringLiteral(".config")));
            QFile f(casa.filePath(QStringLiteral(".config/user-dirs.dirs")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(cartelleUtente.toUtf8());
        }
        for (const QString& c : presenti)
            QVERIFY(casa.mkpath(c));
        const auto sotto = [&](const QString& c) { return c.isEmpty() ? casa.path() : casa.filePath(c); };
        QCOMPARE(Cartelle::documenti(), sotto(documenti));
        QCOMPARE(Cartelle::immagini(), sotto(immagini));
    }

private:
    std::unique_ptr<QTemporaryDir> m_casa;
    QPair<QByteArray, QByteArray> m_vecchie;
};

QTEST_GUILESS_MAIN(TestCartelle)
#include "test_cartelle.moc"

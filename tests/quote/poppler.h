#pragma once
// Reading a generated PDF back with Debian's poppler-utils, as any PDF reader would see it.

#include <QList>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace offertix::Poppler {

// A poppler-utils program's standard output; a marker text when it does not run cleanly.
inline QString esegui(const QString& programma, const QStringList& argomenti) {
    QProcess p;
    p.start(programma, argomenti);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s: %s", qPrintable(programma), p.readAllStandardError().constData());
        return QStringLiteral("<%1 non riuscito>").arg(programma);
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of the file, or of one page (from 1).
inline QString testo(const QString& pdf, int pagina = 0) {
    // In layout form a table row stays one line: a caption and its amount side by side.
    QStringList argomenti{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (pagina > 0)
        argomenti << QStringLiteral("-f") << QString::number(pagina) << QStringLiteral("-l")
                  << QString::number(pagina);
    return esegui(QStringLiteral("pdftotext"), argomenti << pdf << QStringLiteral("-"));
}

// Every font of the file, as pdffonts lists it: name and whether it is embedded.
inline QList<QPair<QString, bool>> caratteri(const QString& pdf) {
    QList<QPair<QString, bool>> elenco;
    const QStringList righe = esegui(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'));
    for (int i = 2; i < righe.size(); ++i) {
        const QStringList campi = righe[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // name type... encoding emb sub uni object-number generation
        if (campi.size() >= 7)
            elenco.append({campi.first(), campi[campi.size() - 5] == QLatin1String("yes")});
    }
    return elenco;
}

// One field of pdfinfo ("Pages", "Page size").
inline QString info(const QString& pdf, const char* campo) {
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(QLatin1String(campo)),
                                QRegularExpression::MultilineOption);
    return re.match(esegui(QStringLiteral("pdfinfo"), {pdf})).captured(1).trimmed();
}

} // namespace offertix::Poppler

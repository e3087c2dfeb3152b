#include "import/conversione.h"

#include "core/motivosistema.h"
#include "import/cartellaimportazione.h"
#include "import/datijet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryFile>

namespace offertix::Conversione {

namespace {

constexpr int RigheMostrate = 25; // of the importer's report, in a message box

// The importer's report without its first line (the file names), shortened for a box.
QString resoconto(const QString& uscita) {
    QStringList righe = uscita.trimmed().split(QLatin1Char('\n'));
    if (righe.size() > 1)
        righe.removeFirst();
    if (righe.size() > RigheMostrate) {
        const qsizetype altre = righe.size() - RigheMostrate;
        righe = righe.mid(0, RigheMostrate);
        righe << QStringLiteral("… e altre %1 righe.").arg(altre);
    }
    return righe.join(QLatin1Char('\n'));
}

// A name for the converted file in the folder of the original, free at this moment.
QString nomeLibero(const QDir& cartella, const QString& base) {
    QTemporaryFile riserva(cartella.filePath(base + QStringLiteral("-conversione-XXXXXX.mdb")));
    if (!riserva.open())
        return {};
    return riserva.fileName(); // removed with riserva: the importer wants a name that is free
}

} // namespace

QString percorsoOriginale(const QString& percorso) {
    const QFileInfo info(percorso);
    const QString suffisso = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-Access") + suffisso);
}

bool prepara(const QString& percorso, Messaggi& messaggi, const QString& importatore, const Attesa& attesa) {
    const QFileInfo info(percorso);
    if (!info.isFile() || !Jet::haIntestazione(percorso))
        return true;
    const QString nome = info.fileName();
    const QString originale = percorsoOriginale(info.absoluteFilePath());
    const QString nomeOriginale = QFileInfo(originale).fileName();
    const QString rimasto = QStringLiteral("%1 è rimasto com'era e il programma si chiude.").arg(nome);

    if (QFileInfo::exists(originale) || QFileInfo(originale).isSymLink()) {
        messaggi.avvisa(
            QStringLiteral("%1 è un database di Microsoft Access, ma non si può convertire: esiste già "
                           "%2, il nome con cui se ne conserva l'originale.\nSpostare o rinominare %2 "
                           "e riavviare il programma. %3")
                .arg(nome, nomeOriginale, rimasto));
        return false;
    }
    if (!messaggi.chiedi(QStringLiteral("%1 è un database di Microsoft Access, del programma usato prima di "
                                        "Offertix.\nVuoi convertirlo ? L'originale sarà conservato come %2.")
                             .arg(nome, nomeOriginale))) {
        messaggi.avvisa(
            QStringLiteral("%1 non è stato convertito: Offertix non può usare un database di Microsoft "
                           "Access. Il file è rimasto com'era e il programma si chiude.")
                .arg(nome));
        return false;
    }

    // Each conversion has a new name for its target, so the importer's folder of a conversion
    // that was killed is removed here rather than by the next run.
    CartellaImportazione::togliAvanzi(info.absolutePath(),
                                      info.completeBaseName() + QStringLiteral("-conversione-??????.mdb"));
    const QString convertito = nomeLibero(info.absoluteDir(), info.completeBaseName());
    if (convertito.isEmpty()) {
        messaggi.avvisa(
            QStringLiteral("La conversione di %1 non può cominciare: nella cartella %2 non si può "
                           "scrivere. %3")
                .arg(nome, QDir::toNativeSeparators(info.absolutePath()), rimasto));
        return false;
    }
    QProcess importazione;
    importazione.setProcessChannelMode(QProcess::MergedChannels);
    // Texts holding numbers were written with the separator of this machine's settings.
    const QString decimale =
        QLocale().decimalPoint() == QLatin1String(",") ? QStringLiteral(",") : QStringLiteral(".");
    importazione.start(importatore,
                       {info.absoluteFilePath(), convertito, QStringLiteral("--decimale"), decimale});
    if (!importazione.waitForStarted(-1)) {
        messaggi.avvisa(QStringLiteral("La conversione di %1 non è partita (%2: %3). %4")
                            .arg(nome, QDir::toNativeSeparators(importatore),
                                 motivoDiSistema(importazione.errorString()), rimasto));
        return false;
    }
    importazione.closeWriteChannel();
    if (attesa) {
        QElapsedTimer trascorso;
        trascorso.start();
        while (importazione.state() != QProcess::NotRunning && !importazione.waitForFinished(50)) {
            if (attesa(trascorso.elapsed()))
                continue;
            // SIGTERM lets the importer remove its own folder; one that does not end is killed,
            // and its folder goes at the next conversion (togliAvanzi above).
            importazione.terminate();
            if (!importazione.waitForFinished(5000)) {
                importazione.kill();
                importazione.waitForFinished(-1);
            }
            attesa(-1);
            QFile::remove(convertito);
            messaggi.avvisa(QStringLiteral("La conversione di %1 è stata annullata. %2").arg(nome, rimasto));
            return false;
        }
        attesa(-1);
    } else {
        importazione.waitForFinished(-1);
    }
    const QString uscita = QString::fromUtf8(importazione.readAll());
    if (importazione.exitStatus() != QProcess::NormalExit || importazione.exitCode() != 0 ||
        !QFileInfo(convertito).isFile()) {
        QFile::remove(convertito);
        QString testo = QStringLiteral("La conversione di %1 non è riuscita. %2").arg(nome, rimasto);
        if (!uscita.trimmed().isEmpty())
            testo += QStringLiteral("\n\n") + resoconto(uscita);
        if (uscita.contains(QStringLiteral("separatore decimale \"")) &&
            uscita.contains(QStringLiteral("Importazione rifiutata")))
            testo += QStringLiteral(
                "\n\nSe i numeri sono stati scritti con l'altro separatore decimale, il file si "
                "converte a mano con offertix-import e l'opzione --decimale.");
        messaggi.avvisa(testo);
        return false;
    }

    // The original keeps its bytes under its new name; only then the converted file takes
    // the old name. Should that fail, the original goes back.
    if (!QFile::rename(info.absoluteFilePath(), originale)) {
        QFile::remove(convertito);
        messaggi.avvisa(
            QStringLiteral("La conversione di %1 è riuscita, ma l'originale non si è potuto rinominare "
                           "in %2. %3")
                .arg(nome, nomeOriginale, rimasto));
        return false;
    }
    if (!QFile::rename(convertito, info.absoluteFilePath())) {
        QFile::rename(originale, info.absoluteFilePath());
        QFile::remove(convertito);
        messaggi.avvisa(
            QStringLiteral("La conversione di %1 è riuscita, ma il file convertito non si è potuto "
                           "mettere al suo posto. %2")
                .arg(nome, rimasto));
        return false;
    }
    messaggi.avvisa(
        QStringLiteral("%1 è stato convertito per Offertix; l'originale è conservato come %2.\n\n%3")
            .arg(nome, nomeOriginale, resoconto(uscita)));
    return true;
}

} // namespace offertix::Conversione

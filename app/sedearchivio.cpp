#include "app/sedearchivio.h"

#include "app/avvio.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace offertix {

QString Sede::percorso() const {
    return QDir(cartella).filePath(nome);
}

namespace SedeArchivio {

bool cartellaScrivibile(const QString& cartella) {
    // Permission bits do not tell: Windows ignores them on folders (Program Files is refused
    // by its ACL), a network share may squash root, a mount may be read-only. Creating a file
    // answers for all of them.
    QTemporaryFile prova(QDir(cartella).filePath(QStringLiteral(".offertix-prova-XXXXXX")));
    return prova.open();
}

bool installato(const QString& cartellaProgramma) {
    const QDir bin(cartellaProgramma);
    return bin.dirName() == QLatin1String("bin") &&
           QFileInfo(bin.filePath(QStringLiteral("../share/offertix"))).isDir();
}

Esito<QString> cartellaDati() {
#ifdef Q_OS_UNIX
    // Without a home Qt would answer "//.local/share/Offertix", at the root of the disk.
    if (qEnvironmentVariableIsEmpty("HOME") && qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        return Errore{QStringLiteral("Non si sa dove tenere il database: la variabile HOME non è "
                                     "impostata.\nIl programma si chiude.")};
#endif
    const QString dati = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dati.isEmpty())
        return Errore{
            QStringLiteral("Non si trova la cartella dei dati dell'utente.\nIl programma si chiude.")};
    return QDir::cleanPath(dati);
}

namespace {

// A register that is a symbolic link to nothing (a disk not mounted, a file moved) is refused:
// opened, SQLite would create an empty register where the link points, and the estimator would
// work on it believing the old one lost.
Esito<Sede> senzaCollegamentoVuoto(Sede sede) {
    const QFileInfo file(sede.percorso());
    if (file.isSymLink() && !file.exists())
        return Errore{QStringLiteral("Impossibile aprire il database %1: è un collegamento simbolico a %2, "
                                     "che non esiste (un disco non collegato o un file spostato?).\n"
                                     "Il programma si chiude.")
                          .arg(QDir::toNativeSeparators(file.absoluteFilePath()),
                               QDir::toNativeSeparators(file.symLinkTarget()))};
    return sede;
}

// The place by the rules in the header, before the check of what is there.
Esito<Sede> scegliSede(const QString& cartellaProgramma, const QString& richiesto,
                       const Scrivibile& scrivibile) {
    const QString nomeFile = QString::fromLatin1(Avvio::NomeFile);
    if (!richiesto.isEmpty()) {
        const QFileInfo file(richiesto);
        if (file.isDir())
            return Sede{QDir::cleanPath(file.absoluteFilePath()), nomeFile};
        if (!file.dir().exists())
            return Errore{QStringLiteral("Impossibile aprire il database %1: la cartella %2 non esiste.\n"
                                         "Il programma si chiude.")
                              .arg(QDir::toNativeSeparators(file.absoluteFilePath()),
                                   QDir::toNativeSeparators(file.absolutePath()))};
        return Sede{QDir::cleanPath(file.absolutePath()), file.fileName()};
    }

    const QString programma = QDir::cleanPath(QDir(cartellaProgramma).absolutePath());
    if (!installato(programma) && scrivibile(programma))
        return Sede{programma, nomeFile};

    auto dati = cartellaDati();
    if (!dati)
        return Errore{dati.errore()};
    if (!QDir().mkpath(*dati))
        return Errore{QStringLiteral("Impossibile creare la cartella dei dati %1.\nIl programma si chiude.")
                          .arg(QDir::toNativeSeparators(*dati))};
    return Sede{*dati, nomeFile};
}

} // namespace

Esito<Sede> scegli(const QString& cartellaProgramma, const QString& richiesto, const Scrivibile& scrivibile) {
    auto sede = scegliSede(cartellaProgramma, richiesto, scrivibile);
    if (!sede)
        return sede;
    return senzaCollegamentoVuoto(*sede);
}

Esito<std::optional<Collegamento>> server(const QString& cartellaProgramma) {
    QString stringa;
    QString fonte;
    if (qEnvironmentVariableIsSet("OFFERTIX_DATABASE")) {
        stringa = qEnvironmentVariable("OFFERTIX_DATABASE");
        fonte = QStringLiteral("La variabile OFFERTIX_DATABASE");
    } else {
        const QString ini = QDir(cartellaProgramma).filePath(QString::fromLatin1(NomeImpostazioni));
        if (!QFileInfo::exists(ini))
            return std::optional<Collegamento>();
        QSettings impostazioni(ini, QSettings::IniFormat);
        if (impostazioni.status() != QSettings::NoError)
            return Errore{QStringLiteral("Il file delle impostazioni %1 non si può leggere.\nIl programma si "
                                         "chiude.")
                              .arg(QDir::toNativeSeparators(ini))};
        // A value with commas (a list of hosts) comes back from QSettings as a list.
        const QVariant valore = impostazioni.value(QStringLiteral("database"));
        stringa = valore.typeId() == QMetaType::QStringList ? valore.toStringList().join(QLatin1Char(','))
                                                            : valore.toString();
        fonte = QStringLiteral("Il file delle impostazioni %1").arg(QDir::toNativeSeparators(ini));
    }
    if (stringa.trimmed().isEmpty())
        return std::optional<Collegamento>();
    auto letto = Collegamento::leggi(stringa);
    if (!letto)
        return Errore{
            QStringLiteral("%1 non si può usare: %2.\nIl programma si chiude.").arg(fonte, letto.errore())};
    return std::optional<Collegamento>(*letto);
}

} // namespace SedeArchivio
} // namespace offertix

// The start check on any bytes: the input is the database file, or (first byte odd) the file
// and a hot -journal beside it, split in the middle. Opening never crashes or hangs, and a file
// the check refuses is left byte for byte as it was.

#include "store/archivio.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace offertix;

namespace {

QByteArray impronta(const QString& percorso) {
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void scrivi(const QString& percorso, const QByteArray& byte) {
    QFile f(percorso);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(byte);
}

QTemporaryDir* cartella = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    cartella = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n) {
    const QByteArray tutto(reinterpret_cast<const char*>(dati), qsizetype(n));
    const QString percorso = QDir(cartella->path()).filePath(QStringLiteral("Offertix.mdb"));
    const QString giornale = percorso + QStringLiteral("-journal");
    QFile::remove(percorso);
    QFile::remove(giornale);
    const bool conGiornale = n > 0 && (dati[0] & 1);
    if (conGiornale) {
        scrivi(percorso, tutto.mid(1, (tutto.size() - 1) / 2));
        scrivi(giornale, tutto.mid(1 + (tutto.size() - 1) / 2));
    } else {
        scrivi(percorso, tutto);
    }
    const QByteArray prima = impronta(percorso);
    ResocontoApertura resoconto;
    auto aperto = Archivio::apri(percorso, 0, &resoconto);
    if (aperto) {
        (void)aperto->get()->modelli();
        (void)aperto->get()->salvaModello({1, QStringLiteral("prova")});
    } else if (resoconto.accaduto.isEmpty() && !conGiornale && impronta(percorso) != prima) {
        std::abort(); // refused, said to be untouched, and changed
    }
    return 0;
}

// The Jet reader on any bytes, as the importer's reading process runs it: libmdb walks the
// file's pages (header, catalog, table definitions, data pages) and the reader turns what it
// finds into tables. A fault here is one the importer survives only because it reads in a
// process of its own; the target finds them, and any table accepted with fewer rows than its
// definition declares.

#include "import/lettorejet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

using namespace offertix;

namespace {
QTemporaryDir* cartella = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    cartella = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n) {
    const QString percorso = QDir(cartella->path()).filePath(QStringLiteral("vecchio.mdb"));
    {
        QFile f(percorso);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(dati), qint64(n));
    }
    const auto letto = LettoreJet::leggi(percorso, {QStringLiteral("Modello"), QStringLiteral("Parametri"),
                                                    QStringLiteral("Costi"), QStringLiteral("Lavorazioni"),
                                                    QStringLiteral("Materiali"), QStringLiteral("Totali")});
    // What the reader accepts holds at least the rows each table declares: a file that lost
    // rows is refused, never read as whole.
    if (letto)
        for (const Jet::Tabella& t : letto->tabelle)
            if (t.righe.size() < t.righeDichiarate)
                __builtin_trap();
    return 0;
}

#include "ui/cartelle.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace offertix::Cartelle {

namespace {

// The standard location when it is a folder that exists; empty otherwise.
QString esistente(QStandardPaths::StandardLocation luogo) {
    const QString cartella = QStandardPaths::writableLocation(luogo);
    return !cartella.isEmpty() && QFileInfo(cartella).isDir() ? QDir::cleanPath(cartella) : QString();
}

} // namespace

QString documenti() {
    const QString cartella = esistente(QStandardPaths::DocumentsLocation);
    return cartella.isEmpty() ? QDir::homePath() : cartella;
}

QString immagini() {
    const QString cartella = esistente(QStandardPaths::PicturesLocation);
    return cartella.isEmpty() ? documenti() : cartella;
}

} // namespace offertix::Cartelle

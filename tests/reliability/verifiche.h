#pragma once
// Verifiche: what the reliability tests look at, past the program: a file's bytes, SQLite's
// own check of it, its rows, and the figures each test prints.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace offertix::Verifiche {

// SHA-256 of the file's bytes; empty when it cannot be read.
QByteArray impronta(const QString& percorso);
// Every file of a folder (not below it) with its impronta.
QMap<QString, QByteArray> fotografia(const QString& cartella);

// SQLite's integrity_check through a connection of its own: "ok" when the file is whole, else
// what SQLite found. A read-only connection writes nothing, not even a rollback.
QString integrita(const QString& percorso, bool solaLettura);

// Whether percorso is a libpq connection string (a register on a server) rather than a file.
bool suServer(const QString& percorso);

// Every row of a table in table order, each as its columns in table order (on a server
// without the order column). On a server solaLettura changes nothing.
QList<QVariantList> righe(const QString& percorso, const QString& tabella, bool solaLettura = false);

// One line of figures, "CIFRE <area>: <testo>", in the test's output.
void cifre(const QString& area, const QString& testo);

} // namespace offertix::Verifiche

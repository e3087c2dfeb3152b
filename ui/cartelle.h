#pragma once
// Where a file dialog starts: the user's documents folder (or pictures folder, for a picture)
// when it exists, else the home folder. Never the current folder: the program works in its
// data folder, which a user should not have to find, and a folder that does not exist would
// make the dialog fall back to it, or show the folder's name as a file name.

#include <QString>

namespace offertix::Cartelle {

QString documenti();
QString immagini();

} // namespace offertix::Cartelle

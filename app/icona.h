#pragma once
// The program's own icon (a mould opened on its moulded part), carried inside the executable
// in every size the desktop asks for, so every window shows it whether installed or not.

#include <QIcon>

namespace offertix::Icona {

QIcon programma();

} // namespace offertix::Icona

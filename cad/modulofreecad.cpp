// The module offertix-freecad.so: the FreeCAD chain, which AutomazioneDifferita loads at the
// program's first reading.

#include "cad/automazionedifferita.h"
#include "cad/automazionefreecad.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT offertix::cad::Automazione* offertix_catena_freecad() {
    return new offertix::cad::AutomazioneFreeCAD();
}

# Starts the Offertix bridge when the FreeCAD GUI starts, so that Offertix can read the
# volume and the surface of the part in the active document. FreeCAD puts this folder on
# the module path before it runs this file.

import offertix_ponte

offertix_ponte.avvia_in_gui()

# The Offertix bridge without a GUI, for freecadcmd (which needs this file's absolute path):
#   freecadcmd /path/to/servi.py
# or, to serve a part, with the part's file first:
#   freecadcmd /path/to/part.FCStd /path/to/servi.py
# It serves until it is sent SIGTERM or SIGINT. freecadcmd always exits 0, so a failure to
# start is written to FreeCAD's console.

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "OffertixBridge"))

import offertix_ponte

offertix_ponte.servi()

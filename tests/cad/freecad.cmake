# End to end with a real headless FreeCAD (Debian's freecad-python3, which the set-up
# script installs) serving the bridge of cad/freecad/.
if(UNIX)
  offertix_add_test(test_freecad ${CMAKE_CURRENT_LIST_DIR}/test_freecad.cpp LIBS catenafreecad)
  target_compile_definitions(test_freecad PRIVATE
    OFFERTIX_PONTE="${PROJECT_SOURCE_DIR}/cad/freecad/OffertixBridge"
    OFFERTIX_SCENA_PY="${CMAKE_CURRENT_LIST_DIR}/freecad/scena.py"
    OFFERTIX_SELEZIONE_PY="${CMAKE_CURRENT_LIST_DIR}/freecad/selezione.py")
endif()

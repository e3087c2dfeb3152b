# Only where the importer is built (a Windows build may have no libmdb).
if(NOT TARGET offertix-import)
  return()
endif()
offertix_add_test(test_lettorejet ${CMAKE_CURRENT_LIST_DIR}/test_lettorejet.cpp LIBS lettorejet generatorejet)

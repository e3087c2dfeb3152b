# Only where the importer is built (a Windows build may have no libmdb).
if(NOT TARGET offertix-import)
  return()
endif()
offertix_add_test(test_conversione ${CMAKE_CURRENT_LIST_DIR}/test_conversione.cpp LIBS conversione generatorejet)
target_compile_definitions(test_conversione PRIVATE OFFERTIX_IMPORT="$<TARGET_FILE:offertix-import>")
add_dependencies(test_conversione offertix-import)

# Only where the importer is built (a Windows build may have no libmdb).
if(NOT TARGET offertix-import)
  return()
endif()
offertix_add_test(test_importazione ${CMAKE_CURRENT_LIST_DIR}/test_importazione.cpp
  LIBS importazione lettorejet generatorejet Qt6::Sql)
target_compile_definitions(test_importazione PRIVATE OFFERTIX_IMPORT="$<TARGET_FILE:offertix-import>")
add_dependencies(test_importazione offertix-import)
